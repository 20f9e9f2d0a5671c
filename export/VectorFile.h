#pragma once
// PDF and SVG documents written with cairo through an OutputFile, and the
// chart as one picture in any of lenta's formats.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "chart/Bitmap.h"
#include "chart/Canvas.h"
#include "chart/VectorSink.h"

namespace lenta {

class OutputFile;

enum class PictureFormat { Png, Pdf, Svg };

// The format a path's extension names (".png", ".pdf", ".svg", in any
// case), or nothing.
std::optional<PictureFormat> PictureFormatOfPath(std::string_view path);
// The format of a name ("png", "pdf", "svg"), or nothing.
std::optional<PictureFormat> PictureFormatOfName(std::string_view name);

// A PDF of one or more pages, or an SVG of one, whose bytes go to `out` as
// cairo writes them. Page sizes are in points. A failed write, or a cairo
// error, throws Error from the call that meets it; Finish must run for the
// document to be complete, and then out.Commit() puts it in place.
class VectorDocument {
 public:
  VectorDocument(PictureFormat format, OutputFile& out, double widthPt, double heightPt);
  // A PDF whose bytes are appended to `memory`.
  VectorDocument(std::string& memory, double widthPt, double heightPt);
  ~VectorDocument();
  VectorDocument(const VectorDocument&) = delete;
  VectorDocument& operator=(const VectorDocument&) = delete;

  // What the current page is drawn with.
  VectorSink& Page();
  // Ends the current page and begins one of this size (PDF only).
  void NextPage(double widthPt, double heightPt);
  // How far a line of page text `size` points high advances, in points, set
  // as Page().PageText sets it.
  double TextAdvance(double size, std::string_view utf8) const;
  void Finish();

  // The cairo objects and the output, known only where they are used.
  struct State;

 private:
  void Begin();
  std::unique_ptr<State> state_;
};

// The chart of width x height pixels that `draw` paints on a canvas, written
// to `out` in `format`: PNG through the raster canvas, PDF and SVG through
// the vector canvas on a page of one point per pixel. Passes on what `draw`
// throws, leaving `out` uncommitted. Commits `out`.
void WriteChart(PictureFormat format, int32_t width, int32_t height, const std::function<void(Canvas&)>& draw,
                OutputFile& out);

// What `draw` paints on a sink, rasterised by cairo in memory on a picture of
// width x height device pixels, white at first: a page as a device shows it.
// Without `antialias` cairo sets each pixel whose centre a shape covers.
Bitmap RasteriseVector(int32_t width, int32_t height, bool antialias, const std::function<void(VectorSink&)>& draw);

}  // namespace lenta
