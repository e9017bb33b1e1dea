// The table's number format "%13.6e" of a float, made exactly as printf makes it from the
// float's value, without printf's general machinery.
#pragma once

// Room Z2P_format_e13_6 needs at its out pointer.
enum { Z2P_E13_6_ROOM = 16 };

// Writes what printf("%13.6e", (double)value) writes, for every float (infinities and NaN as
// glibc writes them), at out, which holds at least Z2P_E13_6_ROOM bytes, and answers the end of
// the text (13 characters). Not terminated.
char *Z2P_format_e13_6(char *out, float value);
