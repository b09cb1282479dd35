// The device's accounts, page 505: a head record and one 272-byte record per
// account, the first the device's administrator. Queries answer a JSON array
// of the accounts; a save writes the array back by position; the
// administrator's password can be set in one call. A type-900 query with
// "nClient" 165 masks the passwords of every later answer and leaves the
// short-form passwords alone on save, until the next type-900 query.
#pragma once

#include "cparambase.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class SysParamUSer : public CParamBase {
public:
    static constexpr uint32_t kMaskedClient = 165;

    std::string QueryAll(bool defaults) override;
    std::string QueryAll(std::string data) override;
    // 1 stored, 2 no right, 0 refused or failed; 21 a changed password that
    // another account has, 22 a current password that is not the login one.
    int SaveAll(std::string data) override;
    int ModifyPassword(std::string data) override;

    void StructToJson(int index);
    void forgetDevice(const void* key) override { m_devices.erase(key); }

private:
    static void onHead(void* record, void* user, uint32_t size);
    static void onUser(void* item, void* user);
    int send();
    bool masked() const { return m_client == kMaskedClient; }

    uint32_t m_client = 0xFFFFFFFFu;
    std::vector<uint8_t> m_head = std::vector<uint8_t>(48, 0);
    std::vector<std::vector<uint8_t>> m_users;
    struct Accounts {
        std::vector<uint8_t> head;
        std::vector<std::vector<uint8_t>> users;
    };
    std::map<const void*, Accounts> m_devices; // of each device's last query
};
