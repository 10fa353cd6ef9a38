/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// A document whose CR LF line ends a text-mode transfer made LF, read as the
// document it was: a CR before every line feed that has none, and before the
// item line of a layout definition whose ruler line lost the CR that ends it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <twfilter/document.hpp>

namespace twdoc {

class MendedSource final : public WindowedSource {
public:
    // Reads `inner` through once, to learn its size with the CRs put back
    // and where they go; Error(not_a_document) when that reaches 4 GiB.
    explicit MendedSource(std::unique_ptr<Source> inner);

protected:
    size_t fill(uint64_t start, uint8_t *bytes, size_t capacity) override;

private:
    // inner's bytes from `at`, into buf_; how many (fewer at its end).
    size_t read_inner(uint64_t at, size_t n);

    static constexpr size_t kBlock = 64 * 1024;
    std::unique_ptr<Source> inner_;
    uint64_t inner_size_ = 0;
    // Per block of kBlock bytes of inner: the CRs put in before it, and
    // whether the byte before it is a CR (so that a line feed it begins
    // with has one).
    std::vector<uint64_t> added_before_;
    std::vector<bool> after_cr_;
    // Where in inner an item line begins that needs a CR before it, in
    // order.
    std::vector<uint64_t> item_lines_;
    std::vector<uint8_t> buf_;
};

}  // namespace twdoc
