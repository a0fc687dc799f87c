// Build-time tool: turns the template's SQL into the SQLite file the
// executable carries, and into a C++ source holding its bytes.
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::cerr << "usage: maketemplate <schema.sql> <out.db> <out.cpp>\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    std::stringstream sql;
    sql << in.rdbuf();
    // Removing any earlier output makes sqlite3_open start from an empty file instead of running
    // the script on top of old tables. A missing file is harmless.
    std::remove(argv[2]);

    sqlite3 *db = nullptr;
    if (sqlite3_open(argv[2], &db) != SQLITE_OK) {
        std::cerr << "cannot create " << argv[2] << "\n";
        return 1;
    }
    char *err = nullptr;
    const std::string script =
        "PRAGMA page_size=4096; PRAGMA journal_mode=DELETE; PRAGMA encoding='UTF-8';" + sql.str();
    if (sqlite3_exec(db, script.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::cerr << "template: " << (err ? err : "error") << "\n";
        sqlite3_free(err);
        sqlite3_close(db);
        return 1;
    }
    // VACUUM rebuilds the file compactly before its bytes are embedded.
    sqlite3_exec(db, "VACUUM;", nullptr, nullptr, nullptr);
    sqlite3_close(db);

    // The file is read back only after sqlite3_close, once all pages are on disk.
    std::ifstream dbFile(argv[2], std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(dbFile)), std::istreambuf_iterator<char>());
    std::ofstream out(argv[3]);
    out << "// Generated at build time from the parameters template.\n"
           "#include <cstddef>\n"
           "extern const unsigned char kParametrosTemplate[];\n"
           "extern const std::size_t kParametrosTemplateSize;\n"
           "const unsigned char kParametrosTemplate[] = {";
    // Bytes are written as decimals, 24 to a line, each followed by a comma; a trailing comma is
    // allowed in a C++ initializer.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i % 24 == 0)
            out << "\n";
        out << int(static_cast<unsigned char>(bytes[i])) << ",";
    }
    // The size is emitted as its own constant because the extern declaration of the array carries
    // no length.
    out << "\n};\nconst std::size_t kParametrosTemplateSize = " << bytes.size() << ";\n";
    return 0;
}
