/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// Format::odt and Format::fodt: the document through the librevenge adapter
// (revenge_adapter.h) into libodfgen's OdtGenerator, whose XML streams
// become an OpenDocument text.
//
// - fodt: the flat XML document (office:document), written to the sink as
//   the generator hands it out.
// - Both carry one LibreOffice setting (office:settings): tab stops count
//   from the text area's left edge, column 0, as the documents count them.
// - odt: the package. The generator writes content.xml, styles.xml,
//   settings.xml, meta.xml and META-INF/manifest.xml, each into an unnamed temporary file
//   (in TMPDIR, else /tmp); the generator is then freed and libzip packs
//   them, "mimetype" first and stored, the rest deflated at level 6, every entry dated
//   1980-01-01 so that one document always gives the same bytes. The archive
//   is built in memory (it is the compressed size) and then written to the
//   sink.
//
// libodfgen keeps the whole document until it ends, so memory grows with the
// document (README: "Old files back as documents you can edit").
//
// A Listener like the other writers: the events go to the librevenge
// adapter, and document_ends finishes the XML and, for odt, packs it.
#pragma once

#include <memory>
#include <string>

#include <twfilter/document.hpp>

namespace twdoc {

class OdtWriter final : public Listener {
public:
    // The temporary files of a package are made here, before any reading.
    OdtWriter(ByteSink &sink, bool flat, const ConvertOptions &options, const std::string &name);
    ~OdtWriter() override;

    void document_begins(const DocumentInfo &info) override;
    void paragraph(const Paragraph &p) override;
    void page_ends(const PageInfo &page) override;
    void document_ends() override;

private:
    struct Parts;  // libodfgen's and libzip's, kept out of this header
    std::unique_ptr<Parts> parts_;
};

}  // namespace twdoc
