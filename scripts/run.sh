#!/usr/bin/env bash
# The program's main job for `make run`: until the viewer window exists, convert the bundled
# sample image with vuemark-cli and describe the result. FILE=... picks another image.
set -euo pipefail
build=${1:-build/release}
cli="$build/src/cli/vuemark-cli"
input=${FILE:-resources/sample.png}
out_dir="$build/run"
mkdir -p "$out_dir"
output="$out_dir/sample-grey.pgm"

"$cli" convert "$input" "$output"
echo "converted $input -> $output"
"$cli" info "$input" "$output"
