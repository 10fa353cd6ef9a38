/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// Format::odt and Format::fodt: the document through the librevenge adapter
// (revenge_adapter.h) into libodfgen's OdtGenerator, whose XML streams
// become an OpenDocument text.
//
// - fodt: the flat XML document (office:document), written to the sink as
//   the generator hands it out.
// - odt: the package. The generator writes content.xml, styles.xml,
//   meta.xml and META-INF/manifest.xml, each into an unnamed temporary file
//   (in TMPDIR, else /tmp); the generator is then freed and libzip packs
//   them, "mimetype" first and stored, the rest deflated, every entry dated
//   1980-01-01 so that one document always gives the same bytes. The archive
//   is built in memory (it is the compressed size) and then written to the
//   sink.
//
// libodfgen keeps the whole document until it ends, so memory grows with the
// document (README: "Old files back as documents you can edit").
#pragma once

#include <twfilter/document.hpp>

namespace twdoc {

void write_odt(const Document &doc, bool flat, ByteSink &sink, const ConvertOptions &options, Paper paper);

}  // namespace twdoc
