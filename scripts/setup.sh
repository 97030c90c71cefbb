# Shared set-up for the scripts in this folder; source it, do not run it.
# Installs the system packages the build needs (Debian), creates .venv and
# installs deckforge into it. Set PYTHON to choose the interpreter.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
PYTHON="${PYTHON:-python3}"
VENV="$ROOT/.venv"

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Arguments name extra packages, e.g. the peers only the tests compare with.
install_system_packages() {
    local packages=("$@" g++ pkg-config libzip-dev libdeflate-dev zlib1g-dev libgtest-dev qpdf poppler-utils
        libfontconfig-dev libfreetype-dev libutf8proc-dev libharfbuzz-dev libfribidi-dev libunibreak-dev
        fonts-liberation2 fonts-noto-core fonts-noto-cjk fonts-crosextra-carlito fonts-crosextra-caladea
        fonts-urw-base35
        libpng-dev libjpeg-dev libgif-dev libtiff-dev libwebp-dev)
    # Headers and venv support only when the interpreter lacks them (a
    # distribution python3 rather than a self-built one).
    if ! "$PYTHON" - <<'PY' 2>/dev/null
import os, sysconfig, venv, ensurepip
assert os.path.exists(os.path.join(sysconfig.get_paths()["include"], "Python.h"))
PY
    then
        packages+=(python3-dev python3-venv)
    fi
    local missing=()
    for package in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
    done
    if [ "${#missing[@]}" -gt 0 ]; then
        as_root apt-get update -qq
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
    fi
}

# The environment also carries cmake and ninja, which the README's build
# commands and benchmarks run once it is activated.
create_venv() {
    if [ ! -x "$VENV/bin/python" ]; then
        "$PYTHON" -m venv "$VENV"
    fi
    "$VENV/bin/python" -m pip install -q --upgrade pip
    "$VENV/bin/python" -m pip install -q cmake ninja
}

install_deckforge() {
    # extras: "" for the library alone, "[test]" with the test tools.
    "$VENV/bin/python" -m pip install -q "$ROOT$1"
}
