/*
 * Holds the table TranslateKey indexes by key byte in Thai mode.
 */
#include "screen/thai_keymap.h"
const uint8_t ThaiKeyMap[256] = {};
