// Configuration export and import of the simulated device.
#include "features_io.h"

#include <fstream>
#include <iterator>

namespace zt_devsim {

namespace {

constexpr uint16_t kImport = 414, kExport = 415;

bool word_ok(FeatureIo& io, const Message& m)
{
    return m.payload.size() == 8 && io.known_word(get_u32(m.payload.data())) && get_u32(m.payload.data() + 4) == 0;
}

} // namespace

bool handle_backup(Features::Impl& f, FeatureIo& io, const Message& m)
{
    if (m.type != kImport && m.type != kExport)
        return false;
    uint16_t ack = 0;
    Bytes body;
    if (m.type == kExport) {
        std::string path;
        {
            std::lock_guard<std::mutex> lk(f.mu);
            path = f.export_file;
        }
        if (!word_ok(io, m)) {
            ack = 1;
        } else if (!path.empty()) {
            std::ifstream in(path, std::ios::binary);
            body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    } else if (m.payload.size() == 8) {
        ack = word_ok(io, m) ? 0 : 1;
    } else {
        // The configuration itself, after an accepted first message; the
        // scripts of 414 are for the first one only.
        {
            std::lock_guard<std::mutex> lk(f.mu);
            std::ofstream out(f.param_dir + "/import.bin", std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(m.payload.data()), std::streamsize(m.payload.size()));
            ack = out ? f.import_result : 1;
        }
        io.reply(ack, {});
        return true;
    }
    if (!f.scripted(io, m.type, ack, body))
        return true;
    io.reply(ack, body);
    return true;
}

void Features::set_export_file(const std::string& path)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->export_file = path;
}

std::string Features::import_file() const { return d_->param_dir + "/import.bin"; }

void Features::set_import_result(uint16_t ack)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->import_result = ack;
}

} // namespace zt_devsim
