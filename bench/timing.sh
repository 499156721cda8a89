# Shell functions the benchmark scripts share; sourced, not run.

# Elapsed microseconds of one process, from its start to its exit, standard output sent to the file
# given first. Timed inside perl so that no shell or clock process is counted.
measure() {
  perl -MTime::HiRes=time -e '
    my $out = shift;
    open(STDOUT, ">", $out) or die "$out: $!";
    my $start = time;
    system { $ARGV[0] } @ARGV;
    my $elapsed = time - $start;
    die "@ARGV: status $?\n" if $?;
    printf STDERR "%d\n", $elapsed * 1e6;' "$@"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
size_of() { wc -c < "$1" | tr -d ' '; }
