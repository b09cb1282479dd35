// A device's firmware upgrade reports as the upgrade dialog reads them: the
// wire's record (percent, status, as the report table decodes it) and the
// JSON object the device wrapper hands the dialog. Whatever the report, the
// dialog says "finished" only for a status of exactly 0 (or none, as
// firmware that sends only the progress does), every stage has its own
// text, and a status that names no stage moves nothing.
//
// Input: u8 percent, u8 status (the record), then the JSON text of a
// report object, parsed by jsoncpp and handed over as Qt JSON.
#include "ztupgradestatus.h"

#include "fuzz_qtjson.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(const QJsonObject& report)
{
    const UpgradeStatus read = readUpgradeStatus(report);
    static const int texts[] = {0, 520, 1025, 519, 518};
    if (read.stage < UpgradeStatus::Unknown || read.stage > UpgradeStatus::WrongFile || read.text != texts[read.stage])
        std::abort();
    const QJsonValue v = report.value(QStringLiteral("UpgradeStatus"));
    const bool stage = v.isUndefined()
        || (v.isDouble() && (v.toDouble() == 0 || v.toDouble() == 1 || v.toDouble() == 2 || v.toDouble() == 3));
    if ((read.stage != UpgradeStatus::Unknown) != stage)
        std::abort();
    if (read.stage == UpgradeStatus::Done && !(v.isUndefined() || v.toDouble() == 0))
        std::abort();
    if (stage && !v.isUndefined() && int(v.toDouble()) + 1 != int(read.stage))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > (1u << 16))
        return 0;
    // The record as the report table decodes it.
    check(QJsonObject{{QStringLiteral("UpgradeProcess"), data[0]}, {QStringLiteral("UpgradeStatus"), data[1]}});
    const char* text = reinterpret_cast<const char*>(data + 2);
    QJsonObject report;
    if (fuzzjson::parseObject(text, text + (size - 2), &report))
        check(report);
    return 0;
}
