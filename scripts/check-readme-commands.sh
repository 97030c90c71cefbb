#!/usr/bin/env bash
# Runs the commands README.md shows, as a reader does after its set-up
# (scripts/run-tests.sh) with the environment activated: every sh block but
# the set-up's own, in order and in one shell, then every benchmark it names
# (bench_pdf.py in a quick mode, the others' --help). They run in a fresh
# copy of the working tree, so every build directory starts empty. Usage
# lines run in their fullest form, optional [--flags] included, on files made
# first under the placeholder names (DECK.pptx, FILE.pdf, IMAGE, scan.png).
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

SCRATCH="$(mktemp -d)"
trap 'rm -rf "$SCRATCH"' EXIT
WORK="$SCRATCH/deckforge"
mkdir -p "$WORK" "$SCRATCH/home"
tar -C "$ROOT" --exclude=./build --exclude=./.venv --exclude=./.git --exclude=./bench/.decks \
    --exclude=./src/paddle/models -cf - . | tar -C "$WORK" -xf -

# The sh blocks, usage brackets and "..." repetition marks dropped.
awk '
    /^```sh$/ { inside = 1; block = ""; next }
    /^```$/ && inside { inside = 0; if (block !~ /scripts\/run-/) print block; next }
    inside { block = block $0 "\n" }
' "$ROOT/README.md" | sed -E 's/\[(--?[a-z][^]]*)\]/\1/g; s/ \.\.\.( |$)/\1/g' >"$SCRATCH/readme-blocks.sh"
BENCHMARKS=$(grep -o 'python bench/[a-z_]*\.py' "$ROOT/README.md" | cut -d' ' -f2 | sort -u)

source "$VENV/bin/activate"
# The OCR section links its models under ~; keep them out of the real home.
export HOME="$SCRATCH/home"
cd "$WORK"

cp samples/sample.pptx DECK.pptx
python -m deckforge pdf DECK.pptx -o FILE.pdf
python - <<'PY'
from PIL import Image, ImageDraw, ImageFont

image = Image.new("RGB", (640, 120), "white")
ImageDraw.Draw(image).text((20, 30), "Quarterly results 2024", fill="black", font=ImageFont.load_default(48))
image.save("scan.png")
PY
cp scan.png IMAGE

echo "== the README's commands" >&2
bash -euo pipefail -x "$SCRATCH/readme-blocks.sh"

echo "== the README's benchmarks" >&2
for bench in $BENCHMARKS; do
    case "$bench" in
        bench/bench_pdf.py) (set -x; python "$bench" --objects 200 --repeat 1) ;;
        # No options at all: --help would run the whole benchmark.
        bench/bench_typeset.py) echo "skipped $bench: it has no quick mode" >&2 ;;
        *) (set -x; python "$bench" --help >/dev/null) ;;
    esac
done

# The README's tools build again with the engine's package hidden: a tool
# that needed the OCR library would now fail to build.
echo "== the PDF tools without the OCR engine" >&2
cmake -S . -B build/tools -DCMAKE_DISABLE_FIND_PACKAGE_OpenVINO=ON >/dev/null
cmake --build build/tools --target pdfinspect pagebuild >/dev/null

echo "README commands: all ran" >&2
