#include "platform/gltf/picture_decoding.h"

#include <turbojpeg.h>
#include <webp/decode.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <map>
#include <optional>
#include <span>
#include <string>

#include "platform/gltf/gltf_fault.h"
#include "platform/gltf/picture_decoding_ktx2.h"
#include "platform/image/picture_codec.h"

namespace habitaro::gltf {
namespace {

enum class Format { Png, Jpeg, Webp, Ktx2, Unknown };

Format formatOf(std::span<const std::uint8_t> bytes) {
  if (bytes.size() >= 8 && std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8) == 0) {
    return Format::Png;
  }
  if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
    return Format::Jpeg;
  }
  if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
      std::memcmp(bytes.data() + 8, "WEBP", 4) == 0) {
    return Format::Webp;
  }
  if (readKtx2Size(bytes)) return Format::Ktx2;
  return Format::Unknown;
}

struct Size {
  int width = 0;
  int height = 0;
};

std::optional<Size> readSize(std::span<const std::uint8_t> bytes, Format format) {
  Size size;
  switch (format) {
    case Format::Png: {
      if (bytes.size() < 24 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) return std::nullopt;
      const auto big = [&](std::size_t at) {
        return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
               (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
      };
      if (big(16) > 0x7FFFFFFF || big(20) > 0x7FFFFFFF) return std::nullopt;
      size = {static_cast<int>(big(16)), static_cast<int>(big(20))};
      break;
    }
    case Format::Jpeg: {
      tjhandle handle = tjInitDecompress();
      if (handle == nullptr) return std::nullopt;
      int subsampling = 0;
      int colourspace = 0;
      const int status = tjDecompressHeader3(handle, bytes.data(), bytes.size(), &size.width,
                                             &size.height, &subsampling, &colourspace);
      tjDestroy(handle);
      if (status != 0) return std::nullopt;
      break;
    }
    case Format::Webp:
      if (!WebPGetInfo(bytes.data(), bytes.size(), &size.width, &size.height)) return std::nullopt;
      break;
    case Format::Ktx2:
      size = {readKtx2Size(bytes)->width, readKtx2Size(bytes)->height};
      break;
    case Format::Unknown:
      return std::nullopt;
  }
  if (size.width <= 0 || size.height <= 0) return std::nullopt;
  return size;
}

// WebP to a texture with rows bottom to top, as the other decoders give them.
std::optional<Texture> decodeWebp(std::span<const std::uint8_t> bytes, Size size) {
  Texture picture;
  picture.width = size.width;
  picture.height = size.height;
  // Four bytes per RGBA pixel: 100x50 gives rows of 400 bytes, a buffer of 20000 and a last row
  // starting at 19600.
  const std::size_t rowBytes = static_cast<std::size_t>(size.width) * 4;
  picture.rgba.resize(rowBytes * static_cast<std::size_t>(size.height));
  // A negative stride writes the first row last: bottom to top without a second pass.
  std::uint8_t* lastRow =
      picture.rgba.data() + rowBytes * (static_cast<std::size_t>(size.height) - 1);
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) return std::nullopt;
  config.output.colorspace = MODE_RGBA;
  // libwebp writes straight into picture.rgba, and WebPFreeDecBuffer leaves that memory to the
  // vector.
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = lastRow;
  config.output.u.RGBA.stride = -static_cast<int>(rowBytes);
  config.output.u.RGBA.size = picture.rgba.size();
  const VP8StatusCode status = WebPDecode(bytes.data(), bytes.size(), &config);
  WebPFreeDecBuffer(&config.output);
  if (status != VP8_STATUS_OK) return std::nullopt;
  return picture;
}

struct Job {
  std::vector<ImageData*> images;  // every image with these encoded bytes
  Format format;
  Size size;
};

void decodeOne(const Job& job, const LoadControl& control) {
  ImageData& first = *job.images.front();
  const std::vector<std::uint8_t>& encoded = *first.encoded;
  std::optional<Texture> picture;
  std::string error;
  if (job.format == Format::Ktx2)
    return decodeKtx2Images(job.images, {job.size.width, job.size.height});
  if (job.format == Format::Webp) {
    picture = decodeWebp(encoded, job.size);
    if (!picture) error = "WebP data is corrupt";
  } else {
    const PictureLimits limits{std::max(job.size.width, job.size.height),
                               static_cast<std::int64_t>(job.size.width) * job.size.height};
    picture = decodePicture(encoded, &error, limits, 0, {control.jobs, control.priority});
  }
  std::shared_ptr<const Texture> shared;
  if (picture) {
    picture->name = first.name;
    shared = std::make_shared<const Texture>(std::move(*picture));
  }
  for (ImageData* image : job.images) {
    if (shared) {
      image->picture = shared;
    } else {
      image->error = "image \"" + image->name + "\": " + error;
    }
    image->encoded.reset();
  }
}

std::string cancelled() {
  return "loading was cancelled";
}

}  // namespace

std::uint64_t mipmappedPictureBytes(int width, int height) {
  std::uint64_t total = 0;
  std::uint64_t w = static_cast<std::uint64_t>(std::max(width, 1));
  std::uint64_t h = static_cast<std::uint64_t>(std::max(height, 1));
  while (true) {
    total += w * h * 4;
    if (w == 1 && h == 1) break;
    w = std::max<std::uint64_t>(w / 2, 1);
    h = std::max<std::uint64_t>(h / 2, 1);
  }
  return total;
}

void decodeImages(std::vector<ImageData>& images, const LoadLimits& limits, unsigned threads,
                  const LoadControl& control, const std::function<void()>& callerFirst) {
  std::vector<Job> jobs;
  std::map<const std::vector<std::uint8_t>*, std::size_t> jobOf;
  std::uint64_t total = 0;
  std::uint64_t largestCpuBytes = 0;
  for (std::size_t i = 0; i < images.size(); ++i) {
    ImageData& image = images[i];
    if (image.picture || image.compressed || !image.encoded || image.encoded->empty()) {
      image.encoded.reset();
      continue;
    }
    // Images that share bytes share the decode; one whose bytes were refused is checked anew and
    // refused the same way.
    if (const auto same = jobOf.find(image.encoded.get()); same != jobOf.end()) {
      jobs[same->second].images.push_back(&image);
      continue;
    }
    const std::string where = "image " + std::to_string(i);
    const std::vector<std::uint8_t>& encoded = *image.encoded;
    const Format format = formatOf(encoded);
    const std::optional<Size> size = readSize(encoded, format);
    if (!size) {
      image.error = where + (format == Format::Unknown ? ": not a PNG, JPEG, WebP or KTX2 picture"
                                                       : ": picture header is damaged");
    } else if (size->width > limits.maxTextureSide || size->height > limits.maxTextureSide) {
      image.error = where + ": " + std::to_string(size->width) + "x" +
                    std::to_string(size->height) + " exceeds the texture side limit of " +
                    std::to_string(limits.maxTextureSide);
    } else {
      // A KTX2 picture stays in blocks: its CPU copy is the blocks themselves.
      const bool blocks = format == Format::Ktx2;
      const std::uint64_t bytes = blocks ? ktx2ChainBytes(size->width, size->height)
                                         : mipmappedPictureBytes(size->width, size->height);
      const std::uint64_t cpuBytes =
          blocks ? bytes : std::uint64_t(size->width) * std::uint64_t(size->height) * 4;
      if (total + bytes + cpuBytes > limits.maxPictureBytes) {
        image.error = where + ": decoded pictures would exceed the limit of " +
                      std::to_string(limits.maxPictureBytes) + " bytes";
      } else {
        total += bytes + cpuBytes;
        largestCpuBytes = std::max(largestCpuBytes, cpuBytes);
        jobOf.emplace(image.encoded.get(), jobs.size());
        jobs.push_back({{&image}, format, *size});
        continue;
      }
    }
    image.encoded.reset();
  }
  const unsigned workers = control.jobs ? control.jobs->workerCount() : 0;
  if (threads == 0 || threads > workers + 1) threads = workers + 1;
  // A job that waits in the queue behind a busy pool costs nothing, but one that starts late on a
  // small picture costs more than it saves: helpers are asked for only for several pictures of
  // enough work, one fewer than the pictures, since the calling thread works through the list
  // itself (after `callerFirst`). A helper that no worker has taken when the list is done runs on
  // the caller, finds nothing left and ends at once.
  constexpr std::uint64_t kBytesWorthWorkers = 1u << 20;
  // A decoder's scratch (WebP's whole-picture buffer, say) can be as large as its picture. The
  // calling thread decodes into the CPU copy the allowance counts; each helper needs what is left
  // of the allowance for a scratch of its own, so a model near its allowance decodes in turn.
  const std::uint64_t spare = limits.maxPictureBytes - total;
  const std::uint64_t helpersSpareAllows =
      largestCpuBytes == 0 ? jobs.size() : spare / largestCpuBytes;
  const std::size_t helpers = jobs.size() < 2 || total < kBytesWorthWorkers
                                  ? 0
                                  : static_cast<std::size_t>(std::min<std::uint64_t>(
                                        {threads - 1, jobs.size() - 1, helpersSpareAllows}));
  // Largest first, so one big picture does not start last and keep the others waiting.
  std::sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) {
    return std::int64_t(a.size.width) * a.size.height > std::int64_t(b.size.width) * b.size.height;
  });
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stopped{false};
  std::atomic<bool> started{false};
  const auto work = [&] {
    for (std::size_t i = next++; i < jobs.size() && !stopped; i = next++) {
      if (control.stop.stop_requested()) {
        stopped = true;
        break;
      }
      if (control.reached && !started.exchange(true)) control.reached(LoadStage::Pictures);
      decodeOne(jobs[i], control);
      if (control.finishedOne) control.finishedOne(LoadStage::Pictures);
    }
  };
  {
    // A helper that throws (out of memory) fails its own job, and the load with it once every
    // helper is done.
    std::vector<JobHandle> helperJobs;
    for (std::size_t t = 0; t < helpers; ++t)
      helperJobs.push_back(
          control.jobs->submit(control.priority, [&](std::stop_token) { work(); }));
    if (callerFirst) {
      try {
        callerFirst();
      } catch (...) {
        stopped = true;  // the helpers finish the picture in hand; their handles wait for them
        throw;
      }
    }
    work();
    for (JobHandle& helper : helperJobs)
      helper.wait();
    for (JobHandle& helper : helperJobs) {
      if (std::exception_ptr failure = helper.exception()) std::rethrow_exception(failure);
    }
  }
  if (control.stop.stop_requested()) fail(cancelled());
}

}  // namespace habitaro::gltf
