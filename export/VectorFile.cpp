/*
 * Draws charts and pages through cairo and sends the bytes to an output file or a string. Shapes
 * given to VectorDocument::Page pass through a BatchingSink to a CairoSink, which turns them into
 * cairo calls; cairo hands the finished bytes to WriteToOutput. An exception raised there is kept
 * in the shared State and thrown again by Check once cairo has returned. A document is drawn, then
 * finished, and only then may its output be committed. RasteriseVector uses the same CairoSink on
 * a picture in memory, without the batching.
 */
#include "export/VectorFile.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <vector>

#include "chart/BatchingSink.h"
#include "chart/RasterCanvas.h"
#include "chart/VectorCanvas.h"
#include "data/Error.h"
#include "export/OutputFile.h"
#include "export/PngFile.h"

namespace lenta {
namespace {

// The face of the page texts; fonts-dejavu-core is one of lenta's packages.
constexpr const char* kPageFontFace = "DejaVu Sans";

// Red is in bits 16 to 23, green in 8 to 15, blue in 0 to 7; higher bits are ignored. So 0xFF8000
// gives 1.0, about 0.502 and 0.
void SetColor(cairo_t* cr, RgbColor color) {
  cairo_set_source_rgb(cr, static_cast<double>((color >> 16) & 0xFFu) / 255.0,
                       static_cast<double>((color >> 8) & 0xFFu) / 255.0, static_cast<double>(color & 0xFFu) / 255.0);
}

// Draws on one cairo context.
class CairoSink final : public VectorSink {
 public:
  explicit CairoSink(cairo_t* cr) : cr_(cr) {}

  // The move comes before the scaling, so Left and Top count in page units, not in chart pixels:
  // with Left 10 and PixelWidth 0.5, chart x 100 lands at 60. The clip is set after both and so is
  // given in chart pixels. Every call needs its EndChart, which takes back the scale and the clip
  // together.
  void BeginChart(const ChartPlacement& placement, int32_t width, int32_t height) override {
    cairo_save(cr_);
    cairo_translate(cr_, placement.Left, placement.Top);
    cairo_scale(cr_, placement.PixelWidth, placement.PixelHeight);
    cairo_rectangle(cr_, 0, 0, width, height);
    cairo_clip(cr_);
  }

  void EndChart() override { cairo_restore(cr_); }

  void FillBoxes(const std::vector<VectorBox>& boxes, RgbColor color) override {
    SetColor(cr_, color);
    // The boxes form one path and are filled once, so boxes that touch or overlap are painted as a
    // single shape.
    for (const VectorBox& b : boxes) cairo_rectangle(cr_, b.Left, b.Top, b.Right - b.Left, b.Bottom - b.Top);
    cairo_fill(cr_);
  }

  void StrokePath(const VectorPath& path, double width, StrokeEnds ends, RgbColor color) override {
    SetColor(cr_, color);
    cairo_set_line_width(cr_, width);
    const cairo_line_cap_t cap = ends == StrokeEnds::Round    ? CAIRO_LINE_CAP_ROUND
                                 : ends == StrokeEnds::Square ? CAIRO_LINE_CAP_SQUARE
                                                              : CAIRO_LINE_CAP_BUTT;
    cairo_set_line_cap(cr_, cap);
    cairo_set_line_join(cr_, ends == StrokeEnds::Butt ? CAIRO_LINE_JOIN_MITER : CAIRO_LINE_JOIN_ROUND);
    // Starts holds the index in Points of each line's first point, and a line runs up to the next
    // start or the end of Points. With Starts {0, 3} and five points, the lines are points 0 to 2
    // and 3 to 4. Each start must be the index of an existing point.
    const size_t lines = path.Starts.size();
    for (size_t i = 0; i < lines; ++i) {
      const size_t from = path.Starts[i];
      const size_t to = i + 1 < lines ? path.Starts[i + 1] : path.Points.size();
      cairo_move_to(cr_, path.Points[from].X, path.Points[from].Y);
      for (size_t k = from + 1; k < to; ++k) cairo_line_to(cr_, path.Points[k].X, path.Points[k].Y);
    }
    cairo_stroke(cr_);
  }

  void PageText(double x, double baseline, double size, std::string_view utf8, RgbColor color) override {
    // cairo needs text that ends in a zero byte, which a string_view does not promise.
    const std::string text(utf8);
    SetColor(cr_, color);
    cairo_select_font_face(cr_, kPageFontFace, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr_, size);
    cairo_move_to(cr_, x, baseline);
    cairo_show_text(cr_, text.c_str());
    // Showing text leaves a current point behind it; dropping it keeps it out of the next path.
    cairo_new_path(cr_);
  }

 private:
  cairo_t* cr_;
};

}  // namespace

std::optional<PictureFormat> PictureFormatOfName(std::string_view name) {
  std::string lower(name);
  // The bytes go in as unsigned char because tolower is undefined for negative values, which plain
  // char may give for non-ASCII bytes.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower == "png") return PictureFormat::Png;
  if (lower == "pdf") return PictureFormat::Pdf;
  if (lower == "svg") return PictureFormat::Svg;
  return std::nullopt;
}

std::optional<PictureFormat> PictureFormatOfPath(std::string_view path) {
  // Only the part after the last slash counts, so the dot in "out.d/chart" names no format.
  // Neither does the leading dot of a file called just ".pdf".
  const size_t slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return PictureFormatOfName(name.substr(dot + 1));
}

// Each constructor sets one of Out and Memory. cairo keeps the address of this object for its
// write callback, so it must stay in place for as long as Surface lives.
struct VectorDocument::State {
  OutputFile* Out = nullptr;
  std::string* Memory = nullptr;
  PictureFormat Format = PictureFormat::Pdf;
  std::exception_ptr WriteFailure;
  cairo_surface_t* Surface = nullptr;
  cairo_t* Context = nullptr;
  std::unique_ptr<CairoSink> Sink;
  // What the pages are drawn with: a colour's shapes as one fill and one
  // stroke on Sink.
  std::unique_ptr<BatchingSink> Batch;

  // Throws what the output threw, or cairo's error.
  void Check() const {
    // The output's own exception goes first, as it tells more than the write error cairo reports
    // for it. Context is null after Finish, and then only the surface is asked.
    if (WriteFailure) std::rethrow_exception(WriteFailure);
    cairo_status_t status = cairo_surface_status(Surface);
    if (status == CAIRO_STATUS_SUCCESS && Context != nullptr) status = cairo_status(Context);
    if (status != CAIRO_STATUS_SUCCESS) {
      Error error(ErrorKind::InOut, std::string("the document cannot be written: ") + cairo_status_to_string(status));
      error.SetId(MessageId::DocumentFailure, cairo_status_to_string(status));
      throw error;
    }
  }
};

namespace {

// Called by cairo, a C library no exception may pass through, so a failure is stored and reported
// as a status. After the first failure nothing more is written, so no later bytes can follow a
// gap.
cairo_status_t WriteToOutput(void* closure, const unsigned char* data, unsigned int length) {
  auto* state = static_cast<VectorDocument::State*>(closure);
  if (state->WriteFailure) return CAIRO_STATUS_WRITE_ERROR;
  try {
    const std::string_view bytes(reinterpret_cast<const char*>(data), length);
    if (state->Memory != nullptr) {
      state->Memory->append(bytes);
    } else {
      state->Out->Write(bytes);
    }
  } catch (...) {
    state->WriteFailure = std::current_exception();
    return CAIRO_STATUS_WRITE_ERROR;
  }
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

VectorDocument::VectorDocument(PictureFormat format, OutputFile& out, double widthPt, double heightPt)
    : state_(std::make_unique<State>()) {
  state_->Out = &out;
  state_->Format = format;
  if (format == PictureFormat::Svg) {
    state_->Surface = cairo_svg_surface_create_for_stream(WriteToOutput, state_.get(), widthPt, heightPt);
    // One unit of the picture is one pixel of the chart, as in the PNG.
    cairo_svg_surface_set_document_unit(state_->Surface, CAIRO_SVG_UNIT_PX);
  } else {
    state_->Surface = cairo_pdf_surface_create_for_stream(WriteToOutput, state_.get(), widthPt, heightPt);
    cairo_pdf_surface_set_metadata(state_->Surface, CAIRO_PDF_METADATA_CREATOR, "lenta");
  }
  Begin();
}

VectorDocument::VectorDocument(std::string& memory, double widthPt, double heightPt)
    : state_(std::make_unique<State>()) {
  state_->Memory = &memory;
  state_->Surface = cairo_pdf_surface_create_for_stream(WriteToOutput, state_.get(), widthPt, heightPt);
  cairo_pdf_surface_set_metadata(state_->Surface, CAIRO_PDF_METADATA_CREATOR, "lenta");
  Begin();
}

void VectorDocument::Begin() {
  state_->Context = cairo_create(state_->Surface);
  state_->Sink = std::make_unique<CairoSink>(state_->Context);
  state_->Batch = std::make_unique<BatchingSink>(*state_->Sink);
  // cairo_create returns a context in an error state rather than null, so one check here covers
  // the surface and the context.
  state_->Check();
}

VectorDocument::~VectorDocument() {
  // Writes go nowhere once the document is given up.
  state_->Out = nullptr;
  state_->Memory = nullptr;
  // Destroying an unfinished surface makes cairo write out the rest. A failure set beforehand
  // makes WriteToOutput refuse those bytes before it reaches the pointers cleared above.
  if (!state_->WriteFailure) state_->WriteFailure = std::make_exception_ptr(Error(ErrorKind::InOut, "given up"));
  cairo_destroy(state_->Context);
  cairo_surface_destroy(state_->Surface);
}

VectorSink& VectorDocument::Page() { return *state_->Batch; }

void VectorDocument::NextPage(double widthPt, double heightPt) {
  // Shapes still held in the batch belong to this page and must be drawn before it is shown. The
  // new size comes after that, while the next page is still empty.
  state_->Batch->Flush();
  cairo_show_page(state_->Context);
  cairo_pdf_surface_set_size(state_->Surface, widthPt, heightPt);
  state_->Check();
}

double VectorDocument::TextAdvance(double size, std::string_view utf8) const {
  const std::string text(utf8);
  // The save and restore keep the measuring font from changing the state the page is drawn with.
  // The advance, unlike the width of the ink, counts spaces at the end.
  cairo_t* cr = state_->Context;
  cairo_save(cr);
  cairo_select_font_face(cr, kPageFontFace, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t extents{};
  cairo_text_extents(cr, text.c_str(), &extents);
  cairo_restore(cr);
  return extents.x_advance;
}

// Flushes the batch, then lets cairo write the end of the document, which can itself fail and so
// is checked again. Nothing may be drawn afterwards: Sink still points to the context destroyed
// here.
void VectorDocument::Finish() {
  state_->Batch->Flush();
  state_->Check();
  cairo_destroy(state_->Context);
  state_->Context = nullptr;
  cairo_surface_finish(state_->Surface);
  state_->Check();
}

Bitmap RasteriseVector(int32_t width, int32_t height, bool antialias, const std::function<void(VectorSink&)>& draw) {
  Bitmap bitmap(width, height);
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width);
  std::vector<unsigned char> data(static_cast<size_t>(stride) * static_cast<size_t>(height), 0xFF);
  cairo_surface_t* surface = cairo_image_surface_create_for_data(data.data(), CAIRO_FORMAT_RGB24, width, height, stride);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  CairoSink sink(cr);
  std::exception_ptr failure;
  try {
    draw(sink);
  } catch (...) {
    // The exception is held back until the cairo objects are released, then passed on.
    failure = std::current_exception();
  }
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  if (failure) std::rethrow_exception(failure);
  for (int32_t y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data.data() + static_cast<size_t>(y) * stride);
    // The top byte of a cairo RGB24 pixel is unused, so it is set to opaque: 0x00123456 becomes
    // 0xFF123456.
    for (int32_t x = 0; x < width; ++x) bitmap.At(x, y) = 0xFF000000u | row[x];
  }
  return bitmap;
}

void WriteChart(PictureFormat format, int32_t width, int32_t height, const std::function<void(Canvas&)>& draw,
                OutputFile& out) {
  if (format == PictureFormat::Png) {
    Bitmap bitmap(width, height);
    RasterCanvas canvas(bitmap);
    draw(canvas);
    EncodePng(bitmap, [&out](std::string_view bytes) { out.Write(bytes); });
    out.Commit();
    return;
  }
  VectorDocument document(format, out, width, height);
  VectorSink& page = document.Page();
  page.BeginChart(ChartPlacement{}, width, height);
  // The bitmap of the raster canvas starts white; so does the page.
  page.FillBoxes({VectorBox{0, 0, static_cast<double>(width), static_cast<double>(height)}}, clWhite);
  VectorCanvas canvas(page, width, height);
  draw(canvas);
  // The canvas is finished while the chart's scale and clip still hold. If anything throws before
  // Commit, the document's destructor stops further bytes and the output stays uncommitted.
  canvas.Finish();
  page.EndChart();
  document.Finish();
  out.Commit();
}

}  // namespace lenta
