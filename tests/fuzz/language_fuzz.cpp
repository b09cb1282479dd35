// The client's language loader on a file the input becomes: every text
// read, then each looked up by number as the UI does.
#include "cxmllanguage.h"
#include "fuzz_support.h"

#include <QString>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

const std::string& file_path()
{
    static std::string path = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string t = std::string(tmp && *tmp ? tmp : "/tmp") + "/zt_fuzz_lang_XXXXXX";
        // mkdtemp replaces the X's in place, so it gets a writable, null-terminated copy of the
        // template.
        std::vector<char> b(t.begin(), t.end());
        b.push_back(0);
        if (!::mkdtemp(b.data()))
            std::abort();
        // Static so that the exit handler can use it without a capture; built before the handler
        // is registered, it is destroyed only after the handler has run.
        static std::string dir = b.data();
        std::atexit([] {
            ::unlink((dir + "/ENU.xml").c_str());
            ::rmdir(dir.c_str());
        });
        return dir + "/ENU.xml";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    const std::string& path = file_path();
    // The path is the same for each input; "wb" truncates, so no tail of a longer earlier input
    // remains.
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        std::abort();
    std::fwrite(data, 1, size, out);
    std::fclose(out);
    CXmlLanguage lang;
    lang.ReadXml(QString::fromStdString(path));
    // Both ends are included: a count of 3 gives five lookups, -1 to 3.
    for (int n = -1; n <= lang.count(); ++n) {
        const QString t = lang.LoadStringFromID(n);
        zt_fuzz::touch(t.constData(), size_t(t.size()) * sizeof(QChar));
    }
    return 0;
}
