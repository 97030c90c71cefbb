#!/usr/bin/env bash
# Installs everything, prints the bundled sample deck as Markdown and exports
# it as PDF to build/sample.pdf.
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

install_system_packages
create_venv
install_deckforge ""
cd "$ROOT"
"$VENV/bin/python" -m deckforge markdown samples/sample.pptx
mkdir -p build
"$VENV/bin/python" -m deckforge pdf samples/sample.pptx -o build/sample.pdf
echo "PDF written to $ROOT/build/sample.pdf" >&2
