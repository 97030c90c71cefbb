#!/usr/bin/env bash
# Installs everything and prints the bundled sample deck as Markdown.
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

install_system_packages
create_venv
install_deckforge ""
cd "$ROOT"
"$VENV/bin/python" -m deckforge markdown samples/sample.pptx
