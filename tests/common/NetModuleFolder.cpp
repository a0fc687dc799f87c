// Tests run from a folder of their own: the update's network module is
// taken from the build's bin folder, where the program finds it beside itself.
#include "maintenance/NetTransfer.h"

namespace {
const bool kModuleFolderSet = [] {
    NetTransfer::setModuleFolder(QStringLiteral(MARVENDO_BINARY_DIR "/bin"));
    return true;
}();
} // namespace
