#!/usr/bin/env bash
# Installs everything and runs deckforge on the bundled sample deck.
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

install_system_packages
create_venv
install_deckforge ""
cd "$ROOT"
"$VENV/bin/python" -m deckforge info samples/sample.pptx
