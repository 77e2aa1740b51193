// Packs files into a "RESOURCE2" archive and writes it as a C++ source file that defines the
// archive's bytes (constant-initialised) and the accessor that hands them out.
//
//   resource_packer <output.cpp> <accessor> [<member name>=<file>]...
//
// The output is only rewritten when its text changes, so unchanged assets cause no rebuild.

#include "framework/ResourceArchiveWriter.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
std::string readText(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool isIdentifier(const std::string& text)
{
    if (text.empty() || (text[0] >= '0' && text[0] <= '9'))
        return false;
    for (char c : text)
    {
        if (!(c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || !isIdentifier(argv[2]))
    {
        std::fprintf(stderr, "usage: %s <output.cpp> <accessor> [<member name>=<file>]...\n", argv[0]);
        return 2;
    }
    const char* outputPath = argv[1];
    const std::string accessor = argv[2];

    Tarsel::CResourceArchiveWriter writer;
    for (int i = 3; i < argc; ++i)
    {
        const std::string argument = argv[i];
        const size_t equals = argument.find('=');
        if (equals == std::string::npos || equals == 0 || equals + 1 == argument.size())
        {
            std::fprintf(stderr, "resource_packer: expected <member name>=<file>, got '%s'\n", argv[i]);
            return 2;
        }
        const std::string name = argument.substr(0, equals);
        const std::string file = argument.substr(equals + 1);
        if (!writer.addFile(file.c_str(), name.c_str()))
        {
            std::fprintf(stderr, "resource_packer: cannot add '%s' as member '%s'\n", file.c_str(),
                         name.c_str());
            return 1;
        }
    }

    const std::string space = "embedded_" + accessor;
    std::string text = "// Generated at build time by resource_packer; do not edit.\n"
                       "#include \"framework/ModuleResources.h\"\n\n"
                       "namespace Tarsel::" +
                       space + "\n{\n";
    const std::vector<uint8_t> archive = writer.build();
    Tarsel::CResourceArchiveWriter::writeBytesAsText(text, archive.data(), archive.size());
    text += "} // namespace Tarsel::" + space +
            "\n\n"
            "Tarsel::EmbeddedArchive Tarsel::" +
            accessor +
            "()\n{\n"
            "    return {" +
            space + "::kResource, int32_t(" + space + "::kResource_size)};\n}\n";

    if (readText(outputPath) == text)
        return 0;
    std::ofstream out(outputPath, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out)
    {
        std::fprintf(stderr, "resource_packer: cannot write '%s'\n", outputPath);
        return 1;
    }
    return 0;
}
