#include "platform/render/text_layout.h"

#include <algorithm>

#include "platform/ui/utf8.h"

namespace habitaro {

namespace {

// Characters that one HarfBuzz cluster covers, in logical order.
struct Cluster {
  std::uint32_t byte = 0;  // where its characters start in the paragraph
  std::uint32_t run = 0;
  std::uint32_t firstGlyph = 0;  // glyphs [firstGlyph, endGlyph) of the run, in visual order
  std::uint32_t endGlyph = 0;
  std::int32_t advance = 0;
  bool space = false;
};

struct Line {
  std::uint32_t paragraph = 0;
  std::uint32_t first = 0;  // clusters [first, end) of the paragraph
  std::uint32_t end = 0;
  bool ellipsis = false;
};

// A piece of a line drawn left to right: glyphs [from, to) of a run.
struct Segment {
  const std::vector<ShapedGlyph>* glyphs = nullptr;
  std::uint32_t from = 0;
  std::uint32_t to = 0;
  int level = 0;
  int run = -1;  // in the paragraph; -1 for the ellipsis
};

std::vector<Cluster> clustersOf(const ShapedParagraph& paragraph) {
  std::vector<Cluster> clusters;
  for (std::uint32_t r = 0; r < paragraph.runs.size(); ++r) {
    const ShapedRun& run = paragraph.runs[r];
    const auto count = static_cast<std::uint32_t>(run.glyphs.size());
    const std::size_t runStart = clusters.size();
    for (std::uint32_t g = 0; g < count;) {
      Cluster cluster;
      cluster.byte = run.glyphs[g].cluster;
      cluster.run = r;
      cluster.firstGlyph = g;
      const std::uint32_t id = run.glyphs[g].cluster;
      for (; g < count && run.glyphs[g].cluster == id; ++g)
        cluster.advance += run.glyphs[g].advance;
      cluster.endGlyph = g;
      const char first = id < paragraph.text.size() ? paragraph.text[id] : '\0';
      cluster.space = first == ' ' || first == '\t';
      clusters.push_back(cluster);
    }
    // HarfBuzz gives right-to-left runs in visual order: turn them to logical order.
    if (run.rightToLeft)
      std::reverse(clusters.begin() + static_cast<std::ptrdiff_t>(runStart), clusters.end());
  }
  return clusters;
}

std::int32_t widthOf(const std::vector<Cluster>& clusters, std::uint32_t first, std::uint32_t end) {
  std::int32_t width = 0;
  for (std::uint32_t i = first; i < end; ++i)
    width += clusters[i].advance;
  return width;
}

std::uint32_t trimSpaces(const std::vector<Cluster>& clusters, std::uint32_t first,
                         std::uint32_t end) {
  while (end > first && clusters[end - 1].space)
    --end;
  return end;
}

// Greedy line breaking of one paragraph; an empty paragraph is one empty line.
void breakLines(const std::vector<Cluster>& clusters, std::uint32_t paragraph,
                std::int32_t maxWidth, std::vector<Line>& lines) {
  const auto count = static_cast<std::uint32_t>(clusters.size());
  std::uint32_t start = 0;
  do {
    std::int32_t width = 0;
    std::uint32_t breakEnd = 0;   // end of the words before the last space run
    std::uint32_t breakNext = 0;  // first cluster after it; 0: no break yet
    std::uint32_t i = start;
    Line line{paragraph, start, count};
    std::uint32_t next = count;
    for (; i < count; ++i) {
      const Cluster& cluster = clusters[i];
      if (cluster.space) {
        // Spaces a line starts with are kept, not a place to break.
        if (i > start) {
          if (!clusters[i - 1].space) breakEnd = i;
          breakNext = i + 1;
        }
        width += cluster.advance;
        continue;
      }
      if (i > start && width + cluster.advance > maxWidth) {
        if (breakNext > start) {
          line.end = breakEnd;
          next = breakNext;
        } else {
          line.end = i;
          next = i;
        }
        break;
      }
      width += cluster.advance;
    }
    line.end = trimSpaces(clusters, line.first, line.end);
    lines.push_back(line);
    start = next;
  } while (start < count);
}

// Reverses every maximal stretch at `level` or above, from the highest level down to the lowest
// odd one (rule L2 of the bidirectional algorithm).
void reorder(std::vector<Segment>& segments) {
  int highest = 0;
  int lowestOdd = 1 << 20;
  for (const Segment& segment : segments) {
    highest = std::max(highest, segment.level);
    if (segment.level % 2 == 1) lowestOdd = std::min(lowestOdd, segment.level);
  }
  for (int level = highest; level >= lowestOdd; --level) {
    for (std::size_t i = 0; i < segments.size();) {
      if (segments[i].level < level) {
        ++i;
        continue;
      }
      std::size_t end = i;
      while (end < segments.size() && segments[end].level >= level)
        ++end;
      std::reverse(segments.begin() + static_cast<std::ptrdiff_t>(i),
                   segments.begin() + static_cast<std::ptrdiff_t>(end));
      i = end;
    }
  }
}

std::int32_t toPixels(std::int32_t value) {
  return (value + 32) >> 6;
}

// Caret positions (26.6) of a line holding all of `paragraph`, whose glyphs were drawn with their
// pens at pens[run][glyph]; `start` is where the line begins, for an empty one.
std::vector<std::int32_t> caretsOf(const ShapedParagraph& paragraph,
                                   const std::vector<Cluster>& clusters,
                                   const std::vector<std::vector<std::int32_t>>& pens,
                                   std::int32_t start) {
  const std::string& text = paragraph.text;
  // The character each byte belongs to; one past the end maps to the character count.
  std::vector<std::uint32_t> characterAt(text.size() + 1, 0);
  std::uint32_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!isUtf8Continuation(static_cast<unsigned char>(text[i])) || characters == 0) ++characters;
    characterAt[i] = characters - 1;
  }
  characterAt[text.size()] = characters;

  std::vector<std::int32_t> carets(characters + 1, start);
  const auto byteLimit = static_cast<std::uint32_t>(text.size());
  for (std::size_t c = 0; c < clusters.size(); ++c) {
    const Cluster& cluster = clusters[c];
    const std::uint32_t end = c + 1 < clusters.size() ? clusters[c + 1].byte : byteLimit;
    const std::uint32_t first = characterAt[std::min(cluster.byte, byteLimit)];
    const std::uint32_t last = characterAt[std::min(end, byteLimit)];
    const std::int32_t count = last > first ? static_cast<std::int32_t>(last - first) : 1;
    const std::int32_t left = pens[cluster.run][cluster.firstGlyph];
    const bool rightToLeft = paragraph.runs[cluster.run].rightToLeft;
    for (std::int32_t j = 0; j < count && first + static_cast<std::uint32_t>(j) < characters; ++j) {
      const std::int32_t into = cluster.advance * j / count;
      carets[first + static_cast<std::uint32_t>(j)] =
          rightToLeft ? left + cluster.advance - into : left + into;
    }
  }
  if (!clusters.empty()) {
    const Cluster& last = clusters.back();
    const std::int32_t left = pens[last.run][last.firstGlyph];
    carets.back() = paragraph.runs[last.run].rightToLeft ? left : left + last.advance;
  }
  for (std::int32_t& caret : carets)
    caret = toPixels(caret);
  return carets;
}

}  // namespace

TextLayout layoutText(const ShapedText& text, const ShapedText& ellipsis,
                      const LineMetrics& metrics, int width, int height, TextAlign alignment,
                      TextFlow flow) {
  TextLayout layout;
  layout.pixelSize = text.pixelSize;
  if (width <= 0 || height <= 0) return layout;
  const std::int32_t maxWidth = width * 64;
  const std::int32_t boxHeight = height * 64;

  const bool singleLine = flow == TextFlow::SingleLine;
  const auto paragraphs = static_cast<std::uint32_t>(
      singleLine ? std::min<std::size_t>(text.paragraphs.size(), 1) : text.paragraphs.size());
  std::vector<std::vector<Cluster>> clusters;
  std::vector<Line> lines;
  for (std::uint32_t p = 0; p < paragraphs; ++p) {
    clusters.push_back(clustersOf(text.paragraphs[p]));
    if (singleLine) {
      lines.push_back({p, 0, static_cast<std::uint32_t>(clusters.back().size())});
    } else {
      breakLines(clusters.back(), p, maxWidth, lines);
    }
  }

  const std::int32_t lineBox = metrics.ascender - metrics.descender;
  const std::int32_t lineHeight = std::max(metrics.lineHeight, 1);
  const std::size_t fitting =
      boxHeight >= lineBox ? 1 + static_cast<std::size_t>((boxHeight - lineBox) / lineHeight) : 1;

  const ShapedRun* ellipsisRun = nullptr;
  std::int32_t ellipsisWidth = 0;
  if (!ellipsis.paragraphs.empty() && !ellipsis.paragraphs.front().runs.empty()) {
    ellipsisRun = &ellipsis.paragraphs.front().runs.front();
    for (const ShapedGlyph& glyph : ellipsisRun->glyphs)
      ellipsisWidth += glyph.advance;
  }
  if (lines.size() > fitting) {
    lines.resize(fitting);
    layout.truncated = true;
    Line& last = lines.back();
    const auto& own = clusters[last.paragraph];
    while (last.end > last.first && widthOf(own, last.first, last.end) + ellipsisWidth > maxWidth)
      --last.end;
    last.end = trimSpaces(own, last.first, last.end);
    last.ellipsis = ellipsisRun != nullptr;
  }
  layout.lineCount = static_cast<int>(lines.size());

  const std::int32_t block = lineBox + static_cast<std::int32_t>(lines.size() - 1) * lineHeight;
  std::int32_t top = boxHeight;
  switch (alignment) {
    case TextAlign::MiddleLeft:
    case TextAlign::MiddleCenter:
    case TextAlign::MiddleRight:
      top = (boxHeight + block) / 2;
      break;
    case TextAlign::LowerLeft:
    case TextAlign::LowerCenter:
    case TextAlign::LowerRight:
      top = block;
      break;
    default:
      break;
  }

  std::vector<Segment> segments;
  // Where each glyph's pen was, per run of the single line: the caret positions come from them.
  std::vector<std::vector<std::int32_t>> pens;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const Line& line = lines[l];
    const ShapedParagraph& paragraph = text.paragraphs[line.paragraph];
    const auto& own = clusters[line.paragraph];
    const int baseLevel = paragraph.rightToLeft ? 1 : 0;

    // The clusters of one run on this line are one contiguous stretch of its glyphs.
    segments.clear();
    for (std::uint32_t i = line.first; i < line.end;) {
      const std::uint32_t run = own[i].run;
      std::uint32_t from = own[i].firstGlyph;
      std::uint32_t to = own[i].endGlyph;
      for (; i < line.end && own[i].run == run; ++i) {
        from = std::min(from, own[i].firstGlyph);
        to = std::max(to, own[i].endGlyph);
      }
      const bool rightToLeft = paragraph.runs[run].rightToLeft;
      // Right-to-left runs sit on odd levels, left-to-right ones on even levels above the base.
      const int level = rightToLeft ? 1 : (baseLevel == 1 ? 2 : 0);
      segments.push_back({&paragraph.runs[run].glyphs, from, to, level, static_cast<int>(run)});
    }
    if (line.ellipsis) {
      segments.push_back({&ellipsisRun->glyphs, 0,
                          static_cast<std::uint32_t>(ellipsisRun->glyphs.size()), baseLevel, -1});
    }
    reorder(segments);

    std::int32_t lineWidth =
        widthOf(own, line.first, line.end) + (line.ellipsis ? ellipsisWidth : 0);
    std::int32_t x = 0;
    switch (alignment) {
      case TextAlign::UpperCenter:
      case TextAlign::MiddleCenter:
      case TextAlign::LowerCenter:
        x = (maxWidth - lineWidth) / 2;
        break;
      case TextAlign::UpperRight:
      case TextAlign::MiddleRight:
      case TextAlign::LowerRight:
        x = maxWidth - lineWidth;
        break;
      default:
        break;
    }
    // Whole pixels for the line start and the baseline keep glyphs crisp.
    x = toPixels(x) * 64;
    const std::int32_t baseline =
        toPixels(top - metrics.ascender - static_cast<std::int32_t>(l) * lineHeight) * 64;
    const std::int32_t lineStart = x;
    if (singleLine) {
      for (const ShapedRun& run : paragraph.runs)
        pens.emplace_back(run.glyphs.size(), 0);
    }
    for (const Segment& segment : segments) {
      for (std::uint32_t g = segment.from; g < segment.to; ++g) {
        const ShapedGlyph& glyph = (*segment.glyphs)[g];
        layout.glyphs.push_back({glyph.font, glyph.glyph, toPixels(x + glyph.xOffset),
                                 toPixels(baseline + glyph.yOffset)});
        if (singleLine && segment.run >= 0) pens[static_cast<std::size_t>(segment.run)][g] = x;
        x += glyph.advance;
      }
    }
    if (singleLine) {
      layout.carets = caretsOf(paragraph, own, pens, lineStart);
      layout.lineLeft = toPixels(lineStart);
      layout.lineRight = toPixels(lineStart + lineWidth);
      layout.lineBottom = toPixels(baseline + metrics.descender);
      layout.lineTop = toPixels(baseline + metrics.ascender);
    }
  }
  return layout;
}

}  // namespace habitaro
