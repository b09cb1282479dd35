/*
 * Values of the private device protocol that the devices fix and that both
 * ends must agree on. This header is all the device simulator may share with
 * the SDK: everything else it must build from the protocol on its own.
 *
 * Plain C, no code, so either side can include it.
 */
#ifndef ZT_WIRE_CONSTANTS_H
#define ZT_WIRE_CONSTANTS_H

/* The two bytes at offsets 6 and 7 of a login reply (inside the 64-bit
 * device type word) that mark one of our own devices. */
#define ZT_DEV_MARKER_0 0x5A
#define ZT_DEV_MARKER_1 0x54

/*
 * Scrambling (message mode bits 2).
 *
 * A range is cut from its start into groups of 3 bytes; a last group may
 * hold 1 or 2 bytes. Each group of k bytes is read as a little-endian number
 * v of 8k bits and becomes
 *
 *     w = OR over i of (bit perm_k[i] of v) << i
 *     out byte j = byte j of w XOR c
 *
 * where c is the last output byte of the previous group, or
 * ZT_SCRAMBLE_SEED for the first group. Unscrambling undoes the groups from
 * the last one back to the first (each needs the scrambled byte before it).
 */
#define ZT_SCRAMBLE_SEED 0xA5

static const unsigned char zt_scramble_perm24[24] = {
    13, 2, 21, 8, 17, 0, 11, 22, 5, 19, 14, 3,
    9, 23, 1, 16, 6, 12, 20, 4, 10, 18, 7, 15
};
static const unsigned char zt_scramble_perm16[16] = {
    9, 3, 14, 0, 11, 6, 1, 12, 4, 15, 7, 2, 13, 8, 5, 10
};
static const unsigned char zt_scramble_perm8[8] = {
    5, 2, 7, 0, 3, 6, 1, 4
};

/* LAN search and network-settings change: UDP port of the devices, the
 * plain search request of most editions and the two change records. */
#define ZT_LAN_PORT 9333
#define ZT_LAN_MSG_SEARCH 11
#define ZT_LAN_MSG_CHANGE_SHORT 12
#define ZT_LAN_MSG_CHANGE 13
#define ZT_LAN_CHANGE_SIZE 744
#define ZT_LAN_CHANGE_SHORT_SIZE 116
#define ZT_LAN_FOUND_SIZE 448

#endif
