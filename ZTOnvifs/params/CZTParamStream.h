// What the main- and sub-stream encoding mappers share: the encoder
// configuration and its options of one profile, through the media service.
#pragma once

#include "params/CZTParamBase.h"

class CZTParamStream : public CZTParamBase {
public:
    static constexpr uint32_t kRecordSize = 132;
    static const int32_t kBitrates[30];

    bool QueryParam(const ZTNetQueryParamParam* param) override;
    bool SetParam(const ZTNetSetParamParam* param) override;
    bool GetParams(int& width, int& height, int& frameRate) override;
    // Bitrate code of a value in kbit/s, 0 when it is not in the table.
    static int bitrate_code(int kbps);

protected:
    explicit CZTParamStream(bool main) : m_main(main) {}

private:
    bool m_main;
    int32_t m_width = 0, m_height = 0, m_frameRate = 0;
};
