#!/bin/sh
# Builds everything, makes a self-extracting file of the bundled demo files, and runs it.
set -eu
cd "$(dirname "$0")"
scripts/install-deps
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build
rm -rf build/demo && mkdir -p build/demo/out
build/sfxtool create build/demo/DEMO.EXE demo/*
build/sfxtool list build/demo/DEMO.EXE
build/sfxtool test build/demo/DEMO.EXE
cd build/demo && ./DEMO.EXE OUT /W
