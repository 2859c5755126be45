#include "net/Unicode.h"

#include <cerrno>
#include <iconv.h>

namespace kelo {
namespace {

// One iconv descriptor per direction and thread, opened at the first use:
// opening one loads the converter's tables, which cost more than the short
// texts the front ends convert.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (IsOpen())
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool IsOpen() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    // The descriptor in its initial state, whatever the last text left.
    iconv_t Fresh() {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        return cd_;
    }

private:
    iconv_t cd_;
};

// Converts with iconv; an unconvertible or cut-off sequence becomes one "?"
// and the walk goes on after its first byte.
std::string Convert(Converter& converter, std::string_view in) {
    if (!converter.IsOpen())
        return std::string(in);
    iconv_t cd = converter.Fresh();
    std::string out;
    out.reserve(in.size() * 3 / 2 + 4);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char buffer[4096];
    while (srcLeft > 0) {
        char* dst = buffer;
        std::size_t dstLeft = sizeof buffer;
        std::size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer, static_cast<std::size_t>(dst - buffer));
        if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
            out.push_back('?');
            ++src;
            --srcLeft;
        }
    }
    return out;
}

} // namespace

std::string SjisToUtf8(std::string_view sjis) {
    thread_local Converter toUtf8("UTF-8", "CP932");
    return Convert(toUtf8, sjis);
}

std::string Utf8ToSjis(std::string_view utf8) {
    thread_local Converter toSjis("CP932", "UTF-8");
    return Convert(toSjis, utf8);
}

} // namespace kelo
