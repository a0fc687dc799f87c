// Stands in for the updater where the tests cannot start a shell script
// (Windows): records how it was started, one argument per line, in
// updater-args.txt beside itself.
#include <cstdio>
#include <string>

int main(int argc, char **argv)
{
    std::string path = argv[0];
    const auto slash = path.find_last_of("/\\");
    path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + "updater-args.txt";
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 1;
    for (int i = 1; i < argc; ++i)
        std::fprintf(f, "%s\n", argv[i]);
    return std::fclose(f) == 0 ? 0 : 1;
}
