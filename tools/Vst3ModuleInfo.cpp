// vst3_moduleinfo: writes the moduleinfo.json that VST 3 hosts read from a bundle, by asking the
// built module's own factory, so the file always says what the module says.
//
//   vst3_moduleinfo <module.so> <moduleinfo.json>

#include "platform/vst3/Vst3FactoryInterfaces.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// Writes a JSON string literal from at most capacity bytes, stopping at the first NUL, so a
// fixed-size field without a terminator is still read within its bounds.
std::string quoted(const char* text, size_t capacity)
{
    std::string out = "\"";
    for (size_t i = 0; i < capacity && text[i]; ++i)
    {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\')
            out += '\\', out += char(c);
        else if (c < 0x20)
        {
            // Six characters plus the terminator fit.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        }
        else
            out += char(c);
    }
    return out + "\"";
}

// Takes the capacity from the array's declared size, so callers can pass the fixed info fields
// directly.
template <size_t N> std::string quoted(const char (&field)[N])
{
    return quoted(field, N);
}

// Writes the 16 bytes of the class id in order as 32 upper-case hex digits; digits holds two
// digits and the terminator.
std::string hexId(const Vst3::TUID cid)
{
    std::string out;
    char digits[3];
    for (int i = 0; i < 16; ++i)
    {
        std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned char>(cid[i]));
        out += digits;
    }
    return out;
}

// Turns the '|'-separated list into a JSON array: "Fx|Delay" gives ["Fx", "Delay"], an empty field
// gives [], and a trailing '|' adds an empty string.
std::string subCategories(const char (&field)[Vst3::PClassInfo2::kSubCategoriesSize])
{
    // strnlen keeps the read inside the field when it is not terminated.
    std::string all(field, strnlen(field, sizeof field));
    std::string out = "[";
    size_t start = 0;
    while (start <= all.size() && !all.empty())
    {
        const size_t bar = all.find('|', start);
        const std::string part =
            all.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        // A comma goes before every part but the first, told apart by out already holding more
        // than its opening bracket.
        out += (out.size() > 1 ? ", " : "") + quoted(part.c_str(), part.size());
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    return out + "]";
}

// The name is the file name after the last '/', cut at the last ".so"; with no '/', npos + 1 wraps
// to 0 and the whole path is kept.
std::string moduleName(const std::string& path)
{
    std::string name = path.substr(path.find_last_of('/') + 1);
    const size_t dot = name.rfind(".so");
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// Prints the message and returns 1 for main to hand back as its status.
int fail(const std::string& message)
{
    std::fprintf(stderr, "vst3_moduleinfo: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return fail("usage: vst3_moduleinfo <module.so> <moduleinfo.json>");
    // RTLD_NOW resolves every symbol at load, so a module with unresolved symbols fails here
    // rather than midway.
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return fail(std::string("cannot load the module: ") + dlerror());
    auto entry = reinterpret_cast<Vst3::ModuleEntryProc>(dlsym(library, "ModuleEntry"));
    auto exit = reinterpret_cast<Vst3::ModuleExitProc>(dlsym(library, "ModuleExit"));
    auto getFactory = reinterpret_cast<Vst3::GetFactoryProc>(dlsym(library, "GetPluginFactory"));
    if (!entry || !exit || !getFactory)
        return fail("the module lacks ModuleEntry, ModuleExit or GetPluginFactory");
    // ModuleEntry must succeed before the factory is asked for anything, and ModuleExit is called
    // only after the factory's references are released.
    if (!entry(library))
        return fail("ModuleEntry refused");
    Vst3::IPluginFactory* factory = getFactory();
    if (!factory)
        return fail("GetPluginFactory answered null");

    void* asked = nullptr;
    // The second-version interface supplies version, SDK version, sub-categories and class flags;
    // queryInterface hands out a reference that is released further down.
    if (factory->queryInterface(Vst3::IPluginFactory2::iid.data(), &asked) != Vst3::kResultOk || !asked)
        return fail("the factory has no class information of the second version");
    auto* factory2 = static_cast<Vst3::IPluginFactory2*>(asked);

    Vst3::PFactoryInfo info{};
    factory->getFactoryInfo(&info);
    std::vector<Vst3::PClassInfo2> classes;
    // Classes whose second-version info cannot be read are left out instead of stopping the tool.
    for (int32_t i = 0; i < factory->countClasses(); ++i)
    {
        Vst3::PClassInfo2 classInfo{};
        if (factory2->getClassInfo2(i, &classInfo) == Vst3::kResultOk)
            classes.push_back(classInfo);
    }

    std::string json = "{\n";
    json += "  \"Name\": " + quoted(moduleName(argv[1]).c_str(), 256) + ",\n";
    // The module version is taken from the first class; with no classes it is an empty string.
    json += "  \"Version\": " + (classes.empty() ? std::string("\"\"") : quoted(classes[0].version)) + ",\n";
    json += "  \"Factory Info\": {\n";
    json += "    \"Vendor\": " + quoted(info.vendor) + ",\n";
    json += "    \"URL\": " + quoted(info.url) + ",\n";
    json += "    \"E-Mail\": " + quoted(info.email) + ",\n";
    json += "    \"Flags\": {\n";
    json += std::string("      \"Unicode\": ") + ((info.flags & Vst3::kUnicode) ? "true" : "false") + ",\n";
    json += std::string("      \"Classes Discardable\": ") +
            ((info.flags & Vst3::kClassesDiscardable) ? "true" : "false") + ",\n";
    json += std::string("      \"Component Non Discardable\": ") +
            ((info.flags & Vst3::kComponentNonDiscardable) ? "true" : "false") + "\n";
    json += "    }\n  },\n";
    // Compatibility, and each class's Snapshots, are always written as empty arrays.
    json += "  \"Compatibility\": [],\n";
    json += "  \"Classes\": [";
    for (size_t i = 0; i < classes.size(); ++i)
    {
        const Vst3::PClassInfo2& c = classes[i];
        json += i ? ",\n    {\n" : "\n    {\n";
        json += "      \"CID\": \"" + hexId(c.cid) + "\",\n";
        json += "      \"Category\": " + quoted(c.category) + ",\n";
        json += "      \"Name\": " + quoted(c.name) + ",\n";
        json += "      \"Vendor\": " + quoted(c.vendor) + ",\n";
        json += "      \"Version\": " + quoted(c.version) + ",\n";
        json += "      \"SDKVersion\": " + quoted(c.sdkVersion) + ",\n";
        json += "      \"Sub Categories\": " + subCategories(c.subCategories) + ",\n";
        json += "      \"Class Flags\": " + std::to_string(c.classFlags) + ",\n";
        json += "      \"Snapshots\": [],\n";
        json += "      \"Cardinality\": " + std::to_string(c.cardinality) + "\n";
        json += "    }";
    }
    json += classes.empty() ? "]\n}\n" : "\n  ]\n}\n";

    // Both references are dropped and the module exited before dlclose, since their code lives in
    // the library being unloaded.
    factory2->release();
    factory->release();
    exit();
    dlclose(library);

    FILE* out = std::fopen(argv[2], "wb");
    if (!out)
        return fail(std::string("cannot write ") + argv[2]);
    // A short write and a failing close both count as failure, since buffered data may only reach
    // the file at fclose.
    const bool written = std::fwrite(json.data(), 1, json.size(), out) == json.size();
    if (std::fclose(out) != 0 || !written)
        return fail(std::string("cannot write ") + argv[2]);
    return 0;
}
