# Sourced by scripts/demo.sh --update (needs ROOT, BIN, DEMO_HOME).
# Publishes a newer signed build of the module on a local HTTP server and
# points the demo's Marvendo.ini at it. The window then runs from a copy in
# $DEMO_HOME/programa/, which the update replaces: build/bin is never touched.
# Sets PROGRAM (what to run) and update_server (the server's pid).

DEMO_NEW_VERSION=${DEMO_NEW_VERSION:-1.4.1.2}
install_dir="$DEMO_HOME/programa"
keys_dir="$DEMO_HOME/chaves"
www_dir="$DEMO_HOME/servidor"

# The running version: copied before the newer one is built over it.
rm -rf "$install_dir"
mkdir -p "$install_dir"
# The network module goes along: the program loads it from its own folder.
cp "$BIN/marvendo" "$BIN/marvendo-updater" "$BIN/marvendo-net.so" "$install_dir/"

# The newer build: only the version's source recompiles; the build tree goes
# back to its own version afterwards.
cache_version=$(sed -n 's/^MARVENDO_VERSION:STRING=//p' "$ROOT/build/CMakeCache.txt")
echo "Gerando a versão V. $DEMO_NEW_VERSION para a demonstração da atualização..."
cmake -S "$ROOT" -B "$ROOT/build" -DMARVENDO_VERSION="$DEMO_NEW_VERSION" >/dev/null
cmake --build "$ROOT/build" --target marvendo -j"$(nproc)" >/dev/null
mkdir -p "$DEMO_HOME/nova"
cp "$BIN/marvendo" "$DEMO_HOME/nova/marvendo"
cmake -S "$ROOT" -B "$ROOT/build" -DMARVENDO_VERSION="$cache_version" >/dev/null
cmake --build "$ROOT/build" --target marvendo -j"$(nproc)" >/dev/null

# The maker's side: a key pair of the demo (never a real one) and the package.
if [ ! -f "$keys_dir/update-private.pem" ]; then
    "$BIN/marvendo-publish" keygen "$keys_dir" >/dev/null
fi
public_key=$(cat "$keys_dir/update-public.txt")
printf 'Versão de demonstração V. %s.\nNovidades: atualização assinada e verificada.\n' "$DEMO_NEW_VERSION" \
    >"$DEMO_HOME/nova/informacoes.txt"
rm -rf "$www_dir"
"$BIN/marvendo-publish" publish --key "$keys_dir/update-private.pem" --exe "$DEMO_HOME/nova/marvendo" \
    --version "V. $DEMO_NEW_VERSION" --info "$DEMO_HOME/nova/informacoes.txt" --out "$www_dir/atualizacoes"

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$www_dir" >"$DEMO_HOME/servidor.log" 2>&1 &
update_server=$!

# Marvendo.ini: the [Update] section points at the local server and the demo key.
ini="$DEMO_HOME/Quintrel/Marvendo.ini"
awk '/^\[/ { skip = ($0 == "[Update]") } !skip' "$ini" >"$ini.tmp"
printf '\n[Update]\nServer=http://127.0.0.1:%s/atualizacoes/\nPublicKey=%s\n' "$port" "$public_key" >>"$ini.tmp"
mv "$ini.tmp" "$ini"

PROGRAM="$install_dir/marvendo"
echo "Servidor de atualização: http://127.0.0.1:$port/atualizacoes/ (V. $DEMO_NEW_VERSION assinada)."
echo "Entre, aceite a atualização em \"Atualização\", feche o módulo (F4) e abra-o de novo:"
echo "o painel Sobre mostra a nova versão. Registro do atualizador: $DEMO_HOME/Quintrel/marvendo-updater.log"
