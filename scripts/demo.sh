#!/usr/bin/env bash
# Builds Marvendo, seeds a demo store in a folder of its own and starts the
# window on it, with a simulator that effectivates a sale every few seconds.
#   scripts/demo.sh
#   DEMO_HOME=/tmp/marvendo-demo scripts/demo.sh
#   scripts/demo.sh --update   # also offers a newer signed build (scripts/demo-update.sh)
# Everything lives under DEMO_HOME (default: $XDG_STATE_HOME/marvendo-demo,
# i.e. ~/.local/state/marvendo-demo), never in the user's own data folder.
# On a machine without a display the window runs under xvfb-run.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
DEMO_HOME=${DEMO_HOME:-${XDG_STATE_HOME:-$HOME/.local/state}/marvendo-demo}
SIMULATE_EVERY=${SIMULATE_EVERY:-8}
UPDATE_DEMO=0
[ "${1:-}" = "--update" ] && UPDATE_DEMO=1

mkdir -p "$DEMO_HOME"
DEMO_HOME=$(cd "$DEMO_HOME" && pwd)
real_data=${XDG_DATA_HOME:-$HOME/.local/share}
if [ -d "$real_data" ] && [ "$DEMO_HOME" = "$(cd "$real_data" && pwd)" ]; then
    echo "DEMO_HOME aponta para a pasta de dados do usuário ($real_data); escolha outra." >&2
    exit 1
fi

[ -x "$ROOT/build/bin/marvendo" ] || echo "Primeira compilação: leva de 10 a 15 minutos em dois núcleos; as próximas, segundos."
"$ROOT/scripts/build.sh"

BIN="$ROOT/build/bin"
"$BIN/marvendo-demo" init "$DEMO_HOME"

if [ ! -x "$BIN/marvendo" ]; then
    echo
    echo "A loja de demonstração está pronta em $DEMO_HOME/Quintrel/,"
    echo "mas o programa ($BIN/marvendo) ainda não foi gerado."
    exit 0
fi

# Qt wants a private runtime folder; a root shell often has none.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    export XDG_RUNTIME_DIR="$DEMO_HOME/runtime"
    mkdir -p "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
fi

PROGRAM="$BIN/marvendo"
update_server=
if [ "$UPDATE_DEMO" = 1 ]; then
    source "$ROOT/scripts/demo-update.sh"
fi

run=()
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    if ! command -v xvfb-run >/dev/null 2>&1; then
        echo "Sem tela (DISPLAY e WAYLAND_DISPLAY vazios) e sem xvfb-run." >&2
        echo "Instale o pacote xvfb e rode: xvfb-run -a scripts/demo.sh" >&2
        exit 1
    fi
    echo "Sem tela: a janela roda sob xvfb-run -a (o mesmo que: xvfb-run -a scripts/demo.sh)."
    run=(xvfb-run -a)
fi

"$BIN/marvendo-demo" simulate "$DEMO_HOME" --every "$SIMULATE_EVERY" &
simulator=$!
trap 'kill "$simulator" $update_server 2>/dev/null || true' EXIT

echo "Simulador de vendas rodando (uma venda da FERNANDA a cada $SIMULATE_EVERY s). Feche a janela para terminar."
# The autostart entry the program may write stays inside the demo folder too.
XDG_DATA_HOME="$DEMO_HOME" XDG_CONFIG_HOME="$DEMO_HOME/config" "${run[@]}" "$PROGRAM"
if [ "$UPDATE_DEMO" = 1 ]; then
    # The operator starts the module again once the updater has done its
    # work (it removes the staged update, installed or refused).
    for _ in $(seq 30); do
        [ -d "$(dirname "$PROGRAM")/Atualizacao" ] || break
        sleep 1
    done
    echo "Módulo instalado agora: $("$PROGRAM" --version | head -n 1)"
    read -r -p "Enter abre o módulo de novo (Ctrl+C encerra): " _ || exit 0
    XDG_DATA_HOME="$DEMO_HOME" XDG_CONFIG_HOME="$DEMO_HOME/config" "${run[@]}" "$PROGRAM"
fi
