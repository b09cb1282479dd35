/*
 * AES-256-GCM blocks of the stream protocol: cipher text, then a 12-byte
 * random IV, then the 16-byte tag (28 bytes more than the plain text).
 * In-place use (output == input) is allowed.
 */
#ifndef ZT_AES_GCM_H
#define ZT_AES_GCM_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One piece of associated data; null or empty pieces are skipped. */
typedef struct zt_aad_piece {
    const void* data;
    size_t len;
} zt_aad_piece;

/* Returns plain_len + 28, or 0 on any failure (key not 32 bytes, null
 * pointers, empty plain text, output capacity below plain_len + 28). */
size_t zt_aes256gcm_encrypt(const unsigned char* key, size_t key_len, const unsigned char* plain,
                            size_t plain_len, unsigned char* out, size_t out_cap,
                            const zt_aad_piece* aad, size_t aad_count);

/* Returns in_len - 28, or 0 on any failure, a tag that does not verify
 * included. in_len must be above 28. */
size_t zt_aes256gcm_decrypt(const unsigned char* key, size_t key_len, const unsigned char* in,
                            size_t in_len, unsigned char* out, size_t out_cap,
                            const zt_aad_piece* aad, size_t aad_count);

#ifdef __cplusplus
}
#endif

#endif
