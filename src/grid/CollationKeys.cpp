// The grid's text sort keys on ICU, set up as QCollator sets up its collator.
#include "grid/CollationKeys.h"

#include <unicode/ucol.h>

#include <algorithm>

namespace temvora {

CollationKeys::CollationKeys()
{
    UErrorCode status = U_ZERO_ERROR;
    collator_ = ucol_open("zh_CN", &status);
    if (U_FAILURE(status)) {
        collator_ = nullptr;   // keys fall back to the UTF-16 code units
        return;
    }
    // QCollator's settings: normalisation on, the default strength (case
    // sensitive), numbers by value, punctuation not ignored.
    ucol_setAttribute(collator_, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    ucol_setAttribute(collator_, UCOL_STRENGTH, UCOL_DEFAULT_STRENGTH, &status);
    ucol_setAttribute(collator_, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
    ucol_setAttribute(collator_, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
}

CollationKeys::~CollationKeys()
{
    if (collator_)
        ucol_close(collator_);
}

int CollationKeys::add(QStringView text)
{
    const auto* units = reinterpret_cast<const UChar*>(text.utf16());
    const auto length = int32_t(text.size());
    size_t room = 16 + 3 * size_t(length);
    for (;;) {
        if (bytes_.size() < used_ + room)
            bytes_.resize(std::max(2 * bytes_.size(), used_ + room));
        size_t size;
        if (collator_) {
            size = size_t(ucol_getSortKey(collator_, units, length, bytes_.data() + used_, int32_t(room)));
        } else {
            size = 2 * size_t(length);
            for (int32_t i = 0; i < length && size <= room; ++i) {
                bytes_[used_ + 2 * size_t(i)] = static_cast<unsigned char>(units[i] >> 8);
                bytes_[used_ + 2 * size_t(i) + 1] = static_cast<unsigned char>(units[i] & 0xFF);
            }
        }
        if (size <= room) {
            spans_.push_back({used_, size});
            used_ += size;
            return int(spans_.size() - 1);
        }
        room = size;
    }
}

} // namespace temvora
