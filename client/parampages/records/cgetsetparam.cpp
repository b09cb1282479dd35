#include "cgetsetparam.h"

#include "paramcodec.h"

#include "ZTNet.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace parampage;

namespace {

bool strings(const std::string& data, std::string& path, std::string& name)
{
    Json::Value v;
    if (!parse(data, v) || !v.isObject())
        return false;
    const Json::Value& p = v["filePath"];
    const Json::Value& n = v["fileName"];
    if ((!p.isNull() && !p.isString()) || (!n.isNull() && !n.isString()))
        return false;
    path = p.isString() ? p.asString() : std::string();
    name = n.isString() ? n.asString() : std::string();
    return true;
}

bool write_all(int fd, const uint8_t* b, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, b, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        b += w;
        n -= size_t(w);
    }
    return true;
}

// Written beside the target and renamed over it, readable by its owner
// only: the configuration holds the device's accounts.
bool write_file(const std::string& target, const uint8_t* b, size_t n)
{
    std::string tmp = target + ".partXXXXXX";
    std::vector<char> templ(tmp.begin(), tmp.end());
    templ.push_back('\0');
    const int fd = ::mkstemp(templ.data());
    if (fd < 0)
        return false;
    const bool ok = ::fchmod(fd, 0600) == 0 && write_all(fd, b, n) && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !ok || ::rename(templ.data(), target.c_str()) != 0) {
        ::unlink(templ.data());
        return false;
    }
    return true;
}

// A name of the web client's that climbs out of the chosen folder is refused.
bool climbs(const std::string& name)
{
    size_t from = 0;
    while (from <= name.size()) {
        const size_t to = name.find('/', from);
        const std::string part = name.substr(from, to == std::string::npos ? std::string::npos : to - from);
        if (part == "..")
            return true;
        if (to == std::string::npos)
            break;
        from = to + 1;
    }
    return false;
}

} // namespace

void CGetSetParam::onExport(const void* data, uint32_t length, void* user)
{
    auto* self = static_cast<CGetSetParam*>(user);
    self->m_received.clear();
    if (data && length >= 1 && length <= kBufferSize) {
        const auto* b = static_cast<const uint8_t*>(data);
        self->m_received.assign(b, b + length);
    }
}

std::string CGetSetParam::QueryAll(std::string data)
{
    std::string folder, name;
    if (!strings(data, folder, name) || folder.empty() || climbs(name) || !m_dev.handle)
        return "err";
    m_received.clear();
    ZTNetExportParam p{};
    p.user = this;
    p.callback = &CGetSetParam::onExport;
    const int r = ZTNetExportBackupNew(m_dev.handle, &p);
    if (r == 2)
        return "no_right";
    if (r != 1)
        return "err";
    // A blob whose length field claims more than arrived writes nothing.
    if (m_received.size() < kHead)
        return "err";
    const uint32_t length = rd(m_received, 4, 4);
    if (length > kMaxData || kHead + size_t(length) > m_received.size())
        return "err";
    std::vector<uint8_t> blob(kBufferSize, 0);
    std::memcpy(blob.data(), m_received.data(), m_received.size());
    m_blobs[m_dev.key] = blob;
    const std::string target = folder + "/" + (name.empty() ? std::string("/ipcParamPage") : name);
    return write_file(target, blob.data() + kHead, length) ? "suc" : "err";
}

int CGetSetParam::SaveAll(std::string data)
{
    std::string file, name;
    if (!strings(data, file, name) || !m_dev.handle)
        return 0;
    std::vector<uint8_t> blob;
    if (file.empty() || name.empty()) {
        // Only this device's own last blob goes back, never another's.
        auto it = m_blobs.find(m_dev.key);
        if (it == m_blobs.end())
            return 0;
        blob = it->second;
    } else {
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            return 0;
        struct stat st {};
        // An empty, oversized or unusual file (a pipe, a device) is refused.
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 || st.st_size > off_t(kMaxData)) {
            ::close(fd);
            return 0;
        }
        blob.assign(kBufferSize, 0);
        const size_t size = size_t(st.st_size);
        size_t got = 0;
        while (got < size) {
            const ssize_t n = ::read(fd, blob.data() + kHead + got, size - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += size_t(n);
        }
        // A file that shrinks or grows while it is read is refused.
        uint8_t extra = 0;
        const bool grew = got == size && ::read(fd, &extra, 1) > 0;
        ::close(fd);
        if (got != size || grew)
            return 0;
        storeText(blob, 8, 31, name); // the field keeps its terminating zero
        wr(blob, 4, 4, size);
        wr(blob, 0, 4, kHead + size);
    }
    const int r = ZTNetRemoteParamImportNew(m_dev.handle, blob.data());
    if (r == 1)
        m_blobs[m_dev.key] = blob;
    return r == 1 ? 1 : r == 2 ? 2 : 0;
}
