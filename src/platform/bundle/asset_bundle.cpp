/*
 * Reads and writes bundles: ZIP archives held wholly in memory whose manifest.json maps asset
 * names to entries. Opening runs in a fixed order: libzip's own checks, the limits on the central
 * directory, the manifest, then the presence of each listed file. Only the manifest is inflated by
 * then; an asset is inflated when asked for by name, through the same locked reader, which keeps a
 * running total against the limits. Writing applies the same path rule, builds the manifest and
 * lets libzip fill a memory buffer that is read back as the result.
 */
#include "platform/bundle/asset_bundle.h"

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

namespace habitaro {
namespace {

constexpr const char* kManifestName = "manifest.json";
constexpr const char* kFormatName = "habitaro-bundle";
// The writer stamps this number and parseManifest accepts no other, so raising it makes bundles
// written with the old number unreadable.
constexpr int kFormatVersion = 1;
// The manifest is a short list of names; anything larger is not one.
constexpr std::uint64_t kMaxManifestBytes = 1ull << 20;
// Small entries can compress far better than any real asset (a page of zeros) without being a
// danger; the ratio is judged only for entries that inflate past this size.
constexpr std::uint64_t kRatioFloorBytes = 1ull << 20;
// The buffer of this size sits on the stack of Archive::read, and it bounds how much is inflated
// between two checks of the limits.
constexpr std::size_t kReadChunk = 64 * 1024;

// Discards rather than closes: zip_close would try to write changes, while an archive dropped on
// an error path must leave nothing written.
struct ZipCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
struct ZipSourceFreer {
  void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;
using ZipFilePtr = std::unique_ptr<zip_file_t, ZipFileCloser>;
using ZipSourcePtr = std::unique_ptr<zip_source_t, ZipSourceFreer>;

// The text belongs to the error object, so it is copied into a string here; callers must take it
// before zip_error_fini.
std::string zipErrorText(zip_error_t* error) {
  return zip_error_strerror(error);
}
std::string zipErrorText(zip_t* archive) {
  return zip_strerror(archive);
}

// With a maxRatio of 200, 2 MiB from 10000 bytes is about 210 to 1 and is refused, while 1 MiB
// from 100 bytes passes because it does not exceed the floor. A compressed size of 0 is caught
// before the division.
bool ratioTooHigh(std::uint64_t inflated, std::uint64_t compressed, double maxRatio) {
  if (inflated <= kRatioFloorBytes) return false;
  if (compressed == 0) return true;
  return static_cast<double>(inflated) / static_cast<double>(compressed) > maxRatio;
}

// The accepted words must match those of bundleAssetKindName, which the writer puts in the
// manifest; a new kind has to be added to both.
Result<BundleAssetKind> parseKind(const std::string& kind) {
  if (kind == "prefab") return BundleAssetKind::Prefab;
  if (kind == "material") return BundleAssetKind::Material;
  if (kind == "texture") return BundleAssetKind::Texture;
  return Error{"unknown asset kind \"" + kind + "\""};
}

// A file path inside the archive must name an entry below its root and nothing else: no parent
// steps, no absolute or drive paths, no backslashes (which some unpackers read as separators).
std::optional<std::string> unsafePathReason(const std::string& path) {
  if (path.empty()) return "is empty";
  if (path.front() == '/') return "is absolute";
  if (path.find('\\') != std::string::npos) return "contains a backslash";
  // A JSON string may hold a NUL, but libzip is given c_str(), which ends there: the entry looked
  // up would not be the one the manifest names.
  if (path.find('\0') != std::string::npos) return "contains a NUL character";
  if (path.size() >= 2 && path[1] == ':') return "names a drive";
  std::size_t start = 0;
  // The bound is <= so that a trailing slash is seen. For "a/" the first part is "a", start
  // becomes 2, which equals the size, and the empty part found there is refused. For "a/b" start
  // ends at 4, past the size of 3, and the loop stops.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string_view part(path.data() + start, end - start);
    if (part == "..") return "steps out of the archive";
    if (part.empty() || part == ".") return "has an empty or \".\" component";
    start = end + 1;
  }
  return std::nullopt;
}

Result<std::vector<BundleAsset>> parseManifest(const std::vector<std::uint8_t>& bytes) {
  // The last argument turns exceptions off: malformed text gives a discarded value, which the next
  // line turns into an Error.
  const auto json = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
  if (json.is_discarded()) return Error{"manifest.json is not valid JSON"};
  if (!json.is_object()) return Error{"manifest.json is not a JSON object"};
  const auto format = json.find("format");
  if (format == json.end() || !format->is_string() || *format != kFormatName) {
    return Error{"manifest.json does not name the format \"" + std::string(kFormatName) + "\""};
  }
  const auto version = json.find("version");
  // A version written as 1.0 parses as a floating-point number and is refused here, before the
  // comparison.
  if (version == json.end() || !version->is_number_integer()) {
    return Error{"manifest.json has no integer version"};
  }
  if (*version != kFormatVersion) {
    return Error{"manifest.json has unsupported version " + version->dump()};
  }
  const auto list = json.find("assets");
  if (list == json.end() || !list->is_array()) return Error{"manifest.json has no assets array"};

  std::vector<BundleAsset> assets;
  std::set<std::string> names;
  for (std::size_t i = 0; i < list->size(); ++i) {
    const auto& item = (*list)[i];
    // The index counts from zero, so the first asset is reported as "manifest asset 0".
    const std::string where = "manifest asset " + std::to_string(i);
    if (!item.is_object()) return Error{where + " is not an object"};
    // All three members are checked before any is used: item is const, so operator[] needs the key
    // to exist, and get would throw on a value that is not text.
    for (const char* member : {"name", "kind", "file"}) {
      const auto found = item.find(member);
      if (found == item.end() || !found->is_string()) {
        return Error{where + " has no text \"" + member + "\""};
      }
    }
    BundleAsset asset;
    asset.name = item["name"].get<std::string>();
    asset.file = item["file"].get<std::string>();
    if (asset.name.empty()) return Error{where + " has an empty name"};
    // readAsset finds an asset by name alone, so a second one with the same name could not be
    // reached. Two names may still share one file.
    if (!names.insert(asset.name).second) {
      return Error{where + ": the name \"" + asset.name + "\" is listed twice"};
    }
    auto kind = parseKind(item["kind"].get<std::string>());
    if (!kind) return Error{where + ": " + kind.error()};
    asset.kind = kind.value();
    if (auto reason = unsafePathReason(asset.file)) {
      return Error{where + ": the file path \"" + asset.file + "\" " + *reason};
    }
    assets.push_back(std::move(asset));
  }
  return assets;
}

}  // namespace

const char* bundleAssetKindName(BundleAssetKind kind) {
  switch (kind) {
    case BundleAssetKind::Prefab:
      return "prefab";
    case BundleAssetKind::Material:
      return "material";
    case BundleAssetKind::Texture:
      return "texture";
  }
  return "prefab";
}

// The archive's bytes and libzip's reader on them. readAsset is const and may be called from
// loader threads, so the reader is used under a lock.
struct AssetBundle::Archive {
  // The reader works on this buffer without a copy, so it must not change or move its storage
  // while zip is open. It is declared before zip so that it is destroyed after it.
  std::vector<std::uint8_t> bytes;
  ZipPtr zip;
  BundleLimits limits;
  // Guards zip and inflatedTotal during read. The lookups in open go without it because the bundle
  // has not been handed out yet.
  std::mutex mutex;
  std::uint64_t inflatedTotal = 0;  // every byte inflated so far, against maxTotalBytes

  // Inflates one entry, never trusting the sizes the archive declares: the read stops as soon as
  // the entry gives more than it declared or more than the limits allow.
  Result<std::vector<std::uint8_t>> read(const std::string& file, std::uint64_t maxBytes) {
    std::lock_guard lock(mutex);
    const zip_int64_t index = zip_name_locate(zip.get(), file.c_str(), 0);
    if (index < 0) return Error{"the bundle has no entry \"" + file + "\""};
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(zip.get(), static_cast<zip_uint64_t>(index), 0, &stat) != 0) {
      return Error{"cannot read the entry \"" + file + "\": " + zipErrorText(zip.get())};
    }
    const std::uint64_t declared = stat.size;
    if (declared > maxBytes) {
      return Error{"the entry \"" + file + "\" is larger than allowed"};
    }
    ZipFilePtr entry(zip_fopen_index(zip.get(), static_cast<zip_uint64_t>(index), 0));
    if (!entry) {
      return Error{"cannot open the entry \"" + file + "\": " + zipErrorText(zip.get())};
    }
    std::vector<std::uint8_t> out;
    // The declared size is only a claim, so at most 16 MiB is reserved up front; a larger entry
    // grows the vector as real data arrives.
    out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(declared, 16ull << 20)));
    std::uint8_t chunk[kReadChunk];
    for (;;) {
      const zip_int64_t got = zip_fread(entry.get(), chunk, sizeof chunk);
      if (got < 0) {
        return Error{"cannot inflate the entry \"" + file +
                     "\": " + zip_file_strerror(entry.get())};
      }
      if (got == 0) break;
      // The size with this chunk added is tested before the chunk is stored, so out never grows
      // past the declared size or the total limit.
      const std::uint64_t size = out.size() + static_cast<std::uint64_t>(got);
      if (size > declared) {
        return Error{"the entry \"" + file + "\" inflates past its declared size"};
      }
      // The total runs over the reads made through this archive, the manifest included. With 500
      // MiB counted and a limit of 512 MiB, an entry is stopped once it passes 12 MiB.
      if (inflatedTotal + size > limits.maxTotalBytes) {
        return Error{"the bundle inflates past its total size limit"};
      }
      out.insert(out.end(), chunk, chunk + got);
    }
    // Running past the declared size was caught in the loop, so a difference here means the data
    // ended early.
    if (out.size() != declared) {
      return Error{"the entry \"" + file + "\" is shorter than its declared size"};
    }
    inflatedTotal += out.size();
    return out;
  }
};

namespace {

// Judges the archive from its central directory alone, before anything is inflated.
std::optional<Error> checkCentralDirectory(zip_t* zip, const BundleLimits& limits) {
  const zip_int64_t count = zip_get_num_entries(zip, 0);
  if (count < 0) return Error{"cannot list the bundle's entries"};
  // Checked before the loop, so the number of entries walked and the sum of their sizes stay
  // bounded.
  if (static_cast<std::uint64_t>(count) > limits.maxEntries) {
    return Error{"the bundle has " + std::to_string(count) + " entries, more than the " +
                 std::to_string(limits.maxEntries) + " allowed"};
  }
  std::uint64_t total = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &stat) != 0) {
      return Error{"cannot read bundle entry " + std::to_string(i) + ": " + zipErrorText(zip)};
    }
    // A field of stat means something only when its bit in valid is set; the placeholder keeps the
    // messages below usable without a name.
    const std::string name = (stat.valid & ZIP_STAT_NAME) ? stat.name : "?";
    // The limits below compare these two sizes, so an entry lacking either cannot be judged and is
    // refused.
    if (!(stat.valid & ZIP_STAT_SIZE) || !(stat.valid & ZIP_STAT_COMP_SIZE)) {
      return Error{"the bundle entry \"" + name + "\" declares no size"};
    }
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE) {
      return Error{"the bundle entry \"" + name + "\" is encrypted"};
    }
    if ((stat.valid & ZIP_STAT_COMP_METHOD) && stat.comp_method != ZIP_CM_STORE &&
        stat.comp_method != ZIP_CM_DEFLATE) {
      return Error{"the bundle entry \"" + name + "\" is neither stored nor deflated"};
    }
    if (stat.size > limits.maxEntryBytes) {
      return Error{"the bundle entry \"" + name + "\" inflates to " + std::to_string(stat.size) +
                   " bytes, more than the " + std::to_string(limits.maxEntryBytes) + " allowed"};
    }
    if (ratioTooHigh(stat.size, stat.comp_size, limits.maxRatio)) {
      return Error{"the bundle entry \"" + name + "\" is compressed beyond the allowed ratio"};
    }
    total += stat.size;  // cannot overflow: each term is at most maxEntryBytes, count is bounded
    if (total > limits.maxTotalBytes) {
      return Error{"the bundle inflates to more than the " + std::to_string(limits.maxTotalBytes) +
                   " bytes allowed"};
    }
  }
  return std::nullopt;
}

}  // namespace

Result<std::shared_ptr<AssetBundle>> AssetBundle::open(std::vector<std::uint8_t> archive,
                                                       const BundleLimits& limits) {
  // libzip reads no bytes at all as an empty archive; a download that produced nothing is not one.
  if (archive.empty()) return Error{"the bundle is not a ZIP archive: it is empty"};
  auto held = std::make_shared<Archive>();
  held->bytes = std::move(archive);
  held->limits = limits;

  zip_error_t error;
  zip_error_init(&error);
  // The 0 tells libzip not to free the buffer, which stays owned by held. The bytes must already
  // be in their final place, hence the move above.
  ZipSourcePtr source(zip_source_buffer_create(held->bytes.data(), held->bytes.size(), 0, &error));
  if (!source) {
    std::string text = zipErrorText(&error);
    zip_error_fini(&error);
    return Error{"cannot read the bundle: " + text};
  }
  // ZIP_CHECKCONS makes libzip compare its records of the archive with each other and fail on a
  // mismatch. The source changes owner only on success; on failure ZipSourcePtr still frees it.
  held->zip.reset(zip_open_from_source(source.get(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
  if (!held->zip) {
    std::string text = zipErrorText(&error);
    zip_error_fini(&error);
    return Error{"the bundle is not a ZIP archive: " + text};
  }
  source.release();  // the archive owns its source now
  zip_error_fini(&error);

  // Must come before the first read, since it is what turns down oversized archives without
  // inflating anything.
  if (auto refused = checkCentralDirectory(held->zip.get(), limits)) return *refused;

  if (zip_name_locate(held->zip.get(), kManifestName, 0) < 0) {
    return Error{"the bundle has no manifest.json"};
  }
  auto manifestBytes = held->read(kManifestName, std::min(kMaxManifestBytes, limits.maxEntryBytes));
  if (!manifestBytes) return Error{manifestBytes.error()};
  auto assets = parseManifest(manifestBytes.value());
  if (!assets) return Error{assets.error()};
  // A missing file is reported at opening instead of at the first readAsset of that asset.
  for (const BundleAsset& asset : assets.value()) {
    if (zip_name_locate(held->zip.get(), asset.file.c_str(), 0) < 0) {
      return Error{"the asset \"" + asset.name + "\" names the file \"" + asset.file +
                   "\", which the bundle does not hold"};
    }
  }

  auto bundle = std::make_shared<AssetBundle>();
  bundle->assets_ = std::move(assets.value());
  bundle->archive_ = std::move(held);
  bundle->limits_ = limits;
  return bundle;
}

std::vector<std::string> AssetBundle::assetNames() const {
  std::vector<std::string> names;
  names.reserve(assets_.size());
  for (const BundleAsset& asset : assets_)
    names.push_back(asset.name);
  return names;
}

Result<std::vector<std::uint8_t>> AssetBundle::readAsset(const std::string& name) const {
  // The list of assets outlives release(), so the name could still be found; the archive has to be
  // tested first.
  if (!archive_) return Error{"the bundle was released"};
  const auto asset = std::find_if(assets_.begin(), assets_.end(),
                                  [&](const BundleAsset& a) { return a.name == name; });
  if (asset == assets_.end()) return Error{"the bundle has no asset named \"" + name + "\""};
  return archive_->read(asset->file, limits_.maxEntryBytes);
}

void AssetBundle::release() {
  archive_.reset();
}

bool AssetBundle::released() const {
  return archive_ == nullptr;
}

Result<std::vector<std::uint8_t>> writeAssetBundle(const std::vector<BundleEntry>& entries) {
  nlohmann::json list = nlohmann::json::array();
  for (const BundleEntry& entry : entries) {
    // The same rule as on reading, so a path that open would refuse is never written.
    if (auto reason = unsafePathReason(entry.asset.file)) {
      return Error{"the file path \"" + entry.asset.file + "\" " + *reason};
    }
    if (entry.asset.file == kManifestName) return Error{"no asset may be stored as manifest.json"};
    list.push_back({{"name", entry.asset.name},
                    {"kind", bundleAssetKindName(entry.asset.kind)},
                    {"file", entry.asset.file}});
  }
  const std::string manifest =
      nlohmann::json{{"format", kFormatName}, {"version", kFormatVersion}, {"assets", list}}.dump(
          2);

  zip_error_t error;
  zip_error_init(&error);
  // Starts as an empty memory buffer that libzip fills when the archive is closed.
  ZipSourcePtr target(zip_source_buffer_create(nullptr, 0, 0, &error));
  if (!target) {
    std::string text = zipErrorText(&error);
    zip_error_fini(&error);
    return Error{"cannot make a bundle: " + text};
  }
  zip_source_keep(target.get());  // stays ours after zip_close, to read the result back
  ZipPtr zip(zip_open_from_source(target.get(), ZIP_TRUNCATE, &error));
  if (!zip) {
    zip_source_free(target.get());  // drop the extra reference taken above
    std::string text = zipErrorText(&error);
    zip_error_fini(&error);
    return Error{"cannot make a bundle: " + text};
  }
  zip_error_fini(&error);

  auto add = [&](const std::string& name, const void* data, std::size_t size) -> bool {
    // The data is neither copied nor freed, and it is read only in zip_close, so manifest and
    // entries must stay alive and unchanged until then.
    zip_source_t* source = zip_source_buffer(zip.get(), data, size, 0);
    if (!source) return false;
    const zip_int64_t index = zip_file_add(zip.get(), name.c_str(), source, ZIP_FL_ENC_UTF_8);
    // The archive takes the source over only when the add succeeds; on failure, such as a second
    // entry with the same path, it must be freed here.
    if (index < 0) {
      zip_source_free(source);
      return false;
    }
    return zip_set_file_compression(zip.get(), static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                                    0) == 0;
  };
  if (!add(kManifestName, manifest.data(), manifest.size())) {
    return Error{"cannot add manifest.json: " + zipErrorText(zip.get())};
  }
  for (const BundleEntry& entry : entries) {
    if (!add(entry.asset.file, entry.bytes.data(), entry.bytes.size())) {
      return Error{"cannot add \"" + entry.asset.file + "\": " + zipErrorText(zip.get())};
    }
  }
  // zip_close writes the archive into `target` and frees the archive whatever the outcome.
  if (zip_close(zip.get()) != 0) {
    std::string text = zipErrorText(zip.get());
    return Error{"cannot write the bundle: " + text};
  }
  // A successful zip_close has already freed the archive, so ZipPtr must let go of it or it would
  // be discarded a second time.
  zip.release();

  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_source_stat(target.get(), &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) ||
      zip_source_open(target.get()) != 0) {
    return Error{"cannot read the written bundle back"};
  }
  std::vector<std::uint8_t> out(static_cast<std::size_t>(stat.size));
  const zip_int64_t got = zip_source_read(target.get(), out.data(), out.size());
  zip_source_close(target.get());
  // A short read counts as a failure too, as the rest of out would hold zeros instead of archive
  // data.
  if (got < 0 || static_cast<std::uint64_t>(got) != stat.size) {
    return Error{"cannot read the written bundle back"};
  }
  return out;
}

}  // namespace habitaro
