// The client side of the SRP-6 handshake that gives one socket its session
// key and IV. One per socket; never shared between threads.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

typedef struct bignum_st BIGNUM;

struct string_piece {
    const char* data = nullptr;
    size_t len = 0;
    string_piece() = default;
    string_piece(const char* d, size_t l) : data(d), len(l) {}
    string_piece(const std::string& s) : data(s.data()), len(s.size()) {}
};

BIGNUM* SRC_Calc_M1(const BIGNUM* N, const BIGNUM* g, const string_piece& identity, const BIGNUM* s,
                    const BIGNUM* A, const BIGNUM* B, const BIGNUM* S);
BIGNUM* SRC_Calc_M2(const BIGNUM* N, const BIGNUM* A, const BIGNUM* M1, const BIGNUM* S);

class zt_srp6_client {
public:
    static constexpr size_t kAreaSize = 1024;

    zt_srp6_client();
    ~zt_srp6_client();
    zt_srp6_client(const zt_srp6_client&) = delete;
    zt_srp6_client& operator=(const zt_srp6_client&) = delete;

    bool init_user_password(const string_piece& identity, const string_piece& password, const char* group);
    // The same with a chosen private value (big-endian bytes); for checking
    // the arithmetic against an outside computation.
    bool init_user_password_with_a(const string_piece& identity, const string_piece& password,
                                   const char* group, const uint8_t* a, size_t a_len);
    bool get_A(std::string& out) const;
    bool get_M1(const string_piece& B, const string_piece& salt, std::string& out);
    bool authenticated(const string_piece& M2);
    void get_key(string_piece& out) const;
    void get_key_iv(string_piece& key, string_piece& iv) const;

    int mode = 0;
    const uint8_t* key_area() const { return key_; }
    const uint8_t* iv_area() const { return iv_; }
    // The expected M2 and the M1 text, for tests that compare both ends.
    const std::string& m1_text() const { return m1_; }
    const std::string& expected_m2() const { return m2_; }

    // Forgets password, S, the proofs and the key areas.
    void clear();

private:
    bool start(const string_piece& identity, const string_piece& password, const char* group,
               const uint8_t* a, size_t a_len);

    const BIGNUM* N_ = nullptr;
    const BIGNUM* g_ = nullptr;
    std::string identity_;
    std::string password_;
    BIGNUM* a_ = nullptr;
    BIGNUM* A_ = nullptr;
    BIGNUM* S_ = nullptr;
    std::string A_text_;
    std::string m1_;
    std::string m2_;
    uint8_t key_[kAreaSize];
    uint8_t iv_[kAreaSize];
};
