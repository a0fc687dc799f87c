#pragma once

// marvendo --self-check: loads what a real start loads (the window's
// plug-ins on the offscreen platform, the translations, the store drivers,
// the print library, the update path) and exits 0 when all of it works. It
// writes nothing: no parameters file, no store connection, no terminal row.
// The updater runs it on a new version right after the swap.
namespace SelfCheck {
int run(int argc, char *argv[]);
}
