#!/bin/sh
# What cmake --install puts in place serves a program built elsewhere: the examples build with
# pkg-config's flags against the shared library and through the CMake package against the static
# one, and the Python module loads the library from where it was installed.
#   installed_test.sh BUILD_DIR SOURCE_DIR SFXTOOL
set -eu
build=$1 source=$(cd "$2" && pwd) sfxtool=$3
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
prefix=$root/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
printf 'hello\n' >"$root/hello.txt"
"$sfxtool" create -q "$root/OUT.EXE" "$root/hello.txt"

export PKG_CONFIG_PATH="$(dirname "$(find "$prefix" -name sfx.pc)")"
libdir=$(realpath "$(pkg-config --variable=libdir sfx)")
for example in list_archive extract_member; do
  cc -Wall -Wextra -Werror -o "$root/$example" "$source/doc/examples/$example.c" $(pkg-config --cflags --libs sfx)
done
LD_LIBRARY_PATH=$libdir "$root/list_archive" "$root/OUT.EXE" | grep -q '^HELLO.TXT '
[ "$(LD_LIBRARY_PATH=$libdir "$root/extract_member" "$root/OUT.EXE" HELLO.TXT)" = hello ]
readelf -d "$root/list_archive" | grep -q 'NEEDED.*libsfx.so.0'

mkdir "$root/project"
cat >"$root/project/CMakeLists.txt" <<EOF2
cmake_minimum_required(VERSION 3.20)
project(uses_sfx C CXX)
find_package(sfx 0.1 REQUIRED)
add_executable(list_archive $source/doc/examples/list_archive.c)
target_link_libraries(list_archive PRIVATE sfx::sfx_static)
EOF2
cmake -S "$root/project" -B "$root/project/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$root/project/build" >/dev/null
"$root/project/build/list_archive" "$root/OUT.EXE" | grep -q '^HELLO.TXT '
! readelf -d "$root/project/build/list_archive" | grep -q 'libsfx'

module=$(dirname "$(find "$prefix" -path '*/sfx/__init__.py')")
loaded=$(cd "$root" && PYTHONPATH=$(dirname "$module") /usr/bin/python3 -c \
  'import sfx; print(sfx._lib._name); print(sfx.open("OUT.EXE").members[0].read().decode(), end="")')
[ "$loaded" = "$(printf '%s\nhello' "$libdir/libsfx.so.0")" ]
