// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "host/driver.h"

namespace twdoc {

void check_reading(const SourceBlockFile &file, bool bad_user_word, const std::exception_ptr &failure) {
    // The source's failure first: what a sink did after it saw a short
    // document matters less.
    if (file.failure()) std::rethrow_exception(file.failure());
    if (failure) std::rethrow_exception(failure);
    if (bad_user_word) throw Error(ErrorKind::filter, "", "the filter passed back user words it was not given");
}

}  // namespace twdoc
