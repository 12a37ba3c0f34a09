/* SPDX-License-Identifier: MIT */
/* Includes the reader and calls none of it: every compiler of the table
 * must build this without a warning about a function it does not use. */
#include "cellpack/cellfile.h"

int main(void) {
    return 0;
}
