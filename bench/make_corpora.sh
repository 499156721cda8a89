#!/bin/sh
# Builds the benchmark corpora from files that named Debian packages install, so that the same
# command gives the same bytes on the same Debian release:
#   text.bin    C and C++ headers and Perl modules (about 35 MB)
#   binary.bin  executables and shared libraries of the C library and the compiler (48 MB)
#   mixed.bin   text and binary in turns of 128 KB (48 MB)
#   runs.bin    text with every byte repeated 1 to 64 times by its low six bits (48 MB)
#   prose.bin   English documentation: reStructuredText, POD, AsciiDoc and manual pages (about 43 MB)
#   python.bin  Python sources: the standard library, its tests and a pure-Python package (48 MB)
#   spans.bin   short stretches of text between runs of mixed lengths, mostly short (48 MB)
# Usage: bench/make_corpora.sh [DIR]  (build/corpora); a corpus already there is kept.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-build/corpora}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
megabyte=1048576
limit=$((48 * megabyte))
text_packages="libc6-dev linux-libc-dev libstdc++-12-dev perl-modules-5.36"
binary_packages="libc6 libstdc++6 libperl5.36 cpp-12 gcc-12"
prose_packages="python3.11-doc perl-doc git-doc manpages manpages-dev"
python_packages="libpython3.11-minimal libpython3.11-stdlib libpython3.11-testsuite python3-sympy"
"$root/scripts/install-deps" $text_packages $binary_packages $prose_packages $python_packages perl

export LC_ALL=C

# Regular files only, each once, in byte order of their paths.
package_files() {
  dpkg -L "$@" | sort -u | while IFS= read -r path; do
    if [ -f "$path" ] && [ ! -L "$path" ]; then printf '%s\n' "$path"; fi
  done
}

# The files named on standard input one after another, up to the limit.
concatenate() {
  perl -e '
    my $left = shift; binmode STDOUT;
    while ($left > 0 && defined(my $path = <STDIN>)) {
      chomp $path; open(my $in, "<:raw", $path) or die "$path: $!";
      while ($left > 0 && (my $n = read($in, my $data, $left < 1048576 ? $left : 1048576))) {
        print $data; $left -= $n;
      }
    }' "$limit"
}

is_elf() { [ "$(head -c 4 "$1" | od -An -tx1 | tr -d ' \n')" = 7f454c46 ]; }

build() {
  name=$1
  shift
  if [ -s "$dir/$name" ]; then return; fi
  "$@" > "$dir/$name.tmp"
  mv "$dir/$name.tmp" "$dir/$name"
}

make_text() {
  package_files $text_packages | grep -E '^/usr/include/|\.(pm|pod|pl)$' | concatenate
}

make_binary() {
  package_files $binary_packages | while IFS= read -r path; do
    if is_elf "$path"; then printf '%s\n' "$path"; fi
  done | concatenate
}

# Binary bytes where the text has ended are taken in turns with themselves.
make_mixed() {
  perl -e '
    my ($text, $binary, $limit) = @ARGV;
    open(my $t, "<:raw", $text) or die; open(my $b, "<:raw", $binary) or die;
    binmode STDOUT;
    my ($written, $chunk) = (0, 131072);
    while ($written < $limit) {
      for my $in ($t, $b) {
        my $n = read($in, my $data, $chunk);
        if (!$n) { seek($in, 0, 0); $n = read($in, $data, $chunk); }
        print $data; $written += $n;
      }
    }' "$dir/text.bin" "$dir/binary.bin" "$limit" | head -c "$limit"
}

make_runs() {
  perl -e '
    my ($text, $limit) = @ARGV;
    open(my $t, "<:raw", $text) or die;
    binmode STDOUT;
    my $written = 0;
    while ($written < $limit && read($t, my $data, 65536)) {
      my $out = join("", map { $_ x ((ord($_) & 63) + 1) } split(//, $data));
      print $out; $written += length($out);
    }' "$dir/text.bin" "$limit" | head -c "$limit"
}

# Manual pages are installed compressed: each is taken expanded.
make_prose() {
  package_files $prose_packages | grep -E '\.(rst\.txt|pod|txt|[1-9][a-z]*\.gz)$' | while IFS= read -r path; do
    case $path in *.gz) gzip -dc "$path" ;; *) cat "$path" ;; esac
  done | head -c "$limit"
}

make_python() {
  package_files $python_packages | grep -E '\.py$' | concatenate
}

# Stretches of 1 to 16 text bytes, each followed by a run of the next text byte. A run is 2 to 8
# bytes long seven times in ten, 9 to 64 two times in ten, and 65 to 1024 otherwise, drawn from a
# generator of its own with a fixed seed, so the bytes are the same everywhere.
make_spans() {
  perl -e '
    my ($text, $limit) = @ARGV;
    open(my $t, "<:raw", $text) or die; binmode STDOUT;
    my $seed = 12345;
    sub draw { $seed = ($seed * 1103515245 + 12345) % 2147483648; return ($seed >> 8) % $_[0]; }
    my ($written, $data, $at) = (0, "", 0);
    while ($written < $limit) {
      if ($at + 17 > length($data)) {
        read($t, $data, 65536) or do { seek($t, 0, 0); read($t, $data, 65536) };
        $at = 0;
      }
      my $literals = 1 + draw(16);
      my $kind = draw(10);
      my $run = $kind < 7 ? 2 + draw(7) : $kind < 9 ? 9 + draw(56) : 65 + draw(960);
      my $out = substr($data, $at, $literals) . substr($data, $at + $literals, 1) x $run;
      $at += $literals + 1;
      print $out; $written += length($out);
    }' "$dir/text.bin" "$limit" | head -c "$limit"
}

build text.bin make_text
build binary.bin make_binary
build mixed.bin make_mixed
build runs.bin make_runs
build prose.bin make_prose
build python.bin make_python
build spans.bin make_spans
for corpus in text binary mixed runs prose python spans; do
  printf '%s %d bytes\n' "$dir/$corpus.bin" "$(wc -c < "$dir/$corpus.bin")"
done

# small/: many small files, for the many-members benchmark: every file of 1 to 64 KB that the
# packages above install (more than 3000), in byte order of their paths, named S00001.DAT and on.
if [ ! -d "$dir/small" ]; then
  rm -rf "$dir/small.tmp"
  mkdir "$dir/small.tmp"
  number=0
  package_files $text_packages $binary_packages | while IFS= read -r path; do
    size=$(stat -c %s "$path")
    if [ "$size" -ge 1024 ] && [ "$size" -le 65536 ]; then
      number=$((number + 1))
      cp "$path" "$dir/small.tmp/$(printf 'S%05d.DAT' "$number")"
    fi
  done
  mv "$dir/small.tmp" "$dir/small"
fi
printf '%s %d files\n' "$dir/small" "$(ls "$dir/small" | wc -l)"
