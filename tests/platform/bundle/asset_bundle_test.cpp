/*
 * Tests bundles, which are ZIP archives with a manifest.json that lists named assets and their
 * files. Well-formed bundles go from writeAssetBundle through AssetBundle::open to readAsset and
 * must come back byte for byte. Malformed ones are built with libzip through zipOf, since they
 * must hold things the writer would refuse, and some then have their headers altered. A table of
 * such archives runs through one parameterised test, each with the limits and the error text that
 * belong to it.
 */
#include "platform/bundle/asset_bundle.h"

#include <zip.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace habitaro {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

struct RawEntry {
  std::string name;
  Bytes bytes;
};

// Writes any archive at all, manifest or not, so the hostile cases can be built.
Bytes zipOf(const std::vector<RawEntry>& entries) {
  // The archive is written to a growing buffer in memory instead of a file. The entries must
  // outlive zip_close, because libzip reads their data only then and was told not to take
  // ownership.
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
  // Takes a second reference. zip_close gives up the archive's own, and without this one the
  // source would be gone before its bytes are read back.
  zip_source_keep(target);
  zip_t* zip = zip_open_from_source(target, ZIP_TRUNCATE, &error);
  for (const RawEntry& entry : entries) {
    zip_source_t* source = zip_source_buffer(zip, entry.bytes.data(), entry.bytes.size(), 0);
    const zip_int64_t index = zip_file_add(zip, entry.name.c_str(), source, 0);
    zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9);
  }
  EXPECT_EQ(zip_close(zip), 0);
  zip_stat_t stat;
  // The size is known only after closing, when the compressed data and the directory have been
  // written.
  zip_source_stat(target, &stat);
  Bytes out(stat.size);
  zip_source_open(target);
  zip_source_read(target, out.data(), out.size());
  zip_source_close(target);
  // Drops the reference kept above and with it the buffer, whose content has been copied to out by
  // now.
  zip_source_free(target);
  zip_error_fini(&error);
  return out;
}

// Takes ready-made JSON for the list's content, so a case can pass one asset, several joined by
// commas, or a faulty one.
std::string manifestNaming(const std::string& assets) {
  return R"({"format": "habitaro-bundle", "version": 1, "assets": [)" + assets + "]}";
}

// Pastes its arguments in without escaping them. A backslash in a file name must therefore arrive
// already doubled for JSON, which takes four in the C++ literal of the backslash case.
std::string assetJson(const std::string& name, const std::string& file,
                      const std::string& kind = "prefab") {
  return R"({"name": ")" + name + R"(", "kind": ")" + kind + R"(", "file": ")" + file + R"("})";
}

// Rewrites the uncompressed size of the entry `name` in its local header and in the central
// directory, so the archive declares less than its data inflates to (the CRC no longer matches
// either).
void lieAboutSize(Bytes& zip, const std::string& name, std::uint32_t declared) {
  // ZIP stores numbers with the low byte first, so the second byte is shifted up.
  auto read16 = [&](std::size_t at) { return std::uint16_t(zip[at] | zip[at + 1] << 8); };
  // Checks the range before building the string, as the length may come from bytes that only look
  // like a header.
  auto names = [&](std::size_t at, std::size_t length) {
    return at + length <= zip.size() &&
           std::string(zip.begin() + std::ptrdiff_t(at),
                       zip.begin() + std::ptrdiff_t(at + length)) == name;
  };
  // Scans every offset rather than following the directory. 46 is the fixed length of a central
  // directory header, so all fixed fields read below, including those of the shorter 30-byte local
  // header, stay within the data.
  for (std::size_t i = 0; i + 46 <= zip.size(); ++i) {
    std::uint32_t signature;
    std::memcpy(&signature, zip.data() + i, 4);
    // Signature and name must both match, which makes a chance hit inside compressed data
    // unlikely. The four bytes are copied as they lie in memory, so this expects a little-endian
    // host, as does the comparison.
    if (signature == 0x04034b50 && names(i + 30, read16(i + 26))) {
      std::memcpy(zip.data() + i + 22, &declared, 4);
    }
    if (signature == 0x02014b50 && names(i + 46, read16(i + 28))) {
      std::memcpy(zip.data() + i + 24, &declared, 4);
    }
  }
}

TEST(AssetBundleTest, WrittenBundleOpensListsAndReadsEachAssetBack) {
  const Bytes material = bytesOf(R"({"metallicFactor": 0})");
  // Large and varied, so that lost, repeated or shifted blocks show up in the comparison. The byte
  // at i = 1 is 7919 >> 3 = 989, cut to its low 8 bits: 221.
  Bytes glb(300000);
  for (std::size_t i = 0; i < glb.size(); ++i)
    glb[i] = static_cast<std::uint8_t>(i * 7919 >> 3);

  auto written =
      writeAssetBundle({{{"Oak.mat", BundleAssetKind::Material, "oak.json"}, material},
                        {{"Armchair.prefab", BundleAssetKind::Prefab, "models/a.glb"}, glb}});
  ASSERT_TRUE(written) << written.error();
  auto bundle = AssetBundle::open(written.value());
  ASSERT_TRUE(bundle) << bundle.error();

  // The names keep the order in which they were written; sorting would put the armchair first.
  EXPECT_THAT(bundle.value()->assetNames(), ElementsAre("Oak.mat", "Armchair.prefab"));
  EXPECT_EQ(bundle.value()->assets()[0].kind, BundleAssetKind::Material);
  EXPECT_EQ(bundle.value()->assets()[1].file, "models/a.glb");
  auto read = bundle.value()->readAsset("Armchair.prefab");
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read.value(), glb);
  EXPECT_EQ(bundle.value()->readAsset("Oak.mat").value(), material);
  EXPECT_THAT(bundle.value()->readAsset("Sofa.prefab").error(), HasSubstr("no asset named"));
}

TEST(AssetBundleTest, ReleaseKeepsWhatWasReadAndRefusesFurtherReads) {
  const Bytes glb = bytesOf("glTF model bytes");
  auto bundle =
      AssetBundle::open(
          writeAssetBundle({{{"A.prefab", BundleAssetKind::Prefab, "a.glb"}, glb}}).value())
          .value();
  // Read before the release and compared after it, so the result must own its bytes rather than
  // point into the bundle.
  Result<Bytes> kept = bundle->readAsset("A.prefab");
  bundle->release();

  EXPECT_TRUE(bundle->released());
  EXPECT_EQ(kept.value(), glb);
  // The list of names outlasts the release; only reading the content is refused.
  EXPECT_THAT(bundle->assetNames(), ElementsAre("A.prefab"));
  EXPECT_THAT(bundle->readAsset("A.prefab").error(), HasSubstr("released"));
}

TEST(AssetBundleTest, WriterRefusesPathsThatLeaveTheArchive) {
  auto written = writeAssetBundle({{{"A.prefab", BundleAssetKind::Prefab, "../a.glb"}, {}}});
  EXPECT_FALSE(written);
  EXPECT_THAT(written.error(), HasSubstr("steps out"));
}

// The archive is a function, so its bytes are built when the case runs and not while the table is
// initialised. Empty braces for the limits mean the defaults.
struct HostileCase {
  const char* what;
  std::function<Bytes()> archive;
  BundleLimits limits;
  const char* error;
};

class HostileBundleTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileBundleTest, IsRefusedWithAClearError) {
  const HostileCase& c = GetParam();
  auto bundle = AssetBundle::open(c.archive(), c.limits);
  // An assertion, because error() below is meaningful only if opening failed.
  ASSERT_FALSE(bundle) << c.what;
  EXPECT_THAT(bundle.error(), HasSubstr(c.error)) << c.what;
}

// Puts the manifest in front of the given entries. It counts as an entry itself, which matters for
// the limit on their number.
Bytes withManifest(const std::string& assets, std::vector<RawEntry> more = {}) {
  more.insert(more.begin(), {"manifest.json", bytesOf(manifestNaming(assets))});
  return zipOf(more);
}

BundleLimits fewEntries() {
  BundleLimits limits;
  limits.maxEntries = 3;
  return limits;
}

BundleLimits smallTotal() {
  BundleLimits limits;
  limits.maxTotalBytes = 1000;
  return limits;
}

const HostileCase kHostileCases[] = {
    {"not a ZIP",
     [] { return bytesOf("glTF\x02\0\0\0 certainly not an archive"); },
     {},
     "not a ZIP archive"},
    {"empty input", [] { return Bytes{}; }, {}, "not a ZIP archive"},
    {"too many entries",
     [] {
       // Three files plus the manifest make 4 entries, one more than fewEntries() allows.
       return withManifest(assetJson("A.prefab", "a.glb"),
                           {{"a.glb", bytesOf("1")}, {"b", bytesOf("2")}, {"c", bytesOf("3")}});
     },
     fewEntries(), "4 entries, more than the 3 allowed"},
    {"total size over the limit",
     [] {
       // The asset alone has 2000 bytes, twice what smallTotal() allows, so the manifest's length
       // does not matter.
       return withManifest(assetJson("A.prefab", "a.glb"), {{"a.glb", Bytes(2000, 'x')}});
     },
     smallTotal(), "more than the 1000 bytes allowed"},
    {"a ratio no real asset has",
     [] {
       // 8 << 20 is 8388608 zero bytes, which deflate shrinks to several kilobytes, a ratio near
       // 1000 to 1. The limits are the defaults here, so the case depends on their ratio.
       return withManifest(assetJson("A.prefab", "a.glb"), {{"a.glb", Bytes(8 << 20, 0)}});
     },
     {},
     "beyond the allowed ratio"},
    {"a bomb whose manifest entry lies about its size",
     [] {
       // 4194304 spaces that will claim to be 100 bytes. The declared size passes for harmless, so
       // the refusal has to come from counting bytes while inflating.
       Bytes zip = zipOf({{"manifest.json", Bytes(4 << 20, ' ')}});
       lieAboutSize(zip, "manifest.json", 100);
       return zip;
     },
     {},
     "inflates past its declared size"},
    {"path traversal in file",
     [] { return withManifest(assetJson("A.prefab", "models/../../etc/passwd")); },
     {},
     "steps out of the archive"},
    {"absolute file",
     [] { return withManifest(assetJson("A.prefab", "/etc/passwd")); },
     {},
     "is absolute"},
    {"drive path",
     [] { return withManifest(assetJson("A.prefab", "C:/a.glb")); },
     {},
     "names a drive"},
    {"backslash path",
     [] { return withManifest(assetJson("A.prefab", "..\\\\a.glb")); },
     {},
     "backslash"},
    {"missing manifest",
     [] {
       return zipOf({{"a.glb", bytesOf("1")}});
     },
     {},
     "no manifest.json"},
    {"manifest is not JSON",
     [] {
       return zipOf({{"manifest.json", bytesOf("{\"format\":")}});
     },
     {},
     "not valid JSON"},
    {"wrong format name",
     [] {
       return zipOf({{"manifest.json", bytesOf(R"({"format":"zip","version":1,"assets":[]})")}});
     },
     {},
     "does not name the format"},
    {"newer version",
     [] {
       return zipOf(
           {{"manifest.json", bytesOf(R"({"format":"habitaro-bundle","version":2,"assets":[]})")}});
     },
     {},
     "unsupported version 2"},
    {"asset without a file",
     [] { return withManifest(R"({"name": "A.prefab", "kind": "prefab"})"); },
     {},
     "has no text \"file\""},
    {"unknown kind",
     [] { return withManifest(assetJson("A.bin", "a.bin", "script")); },
     {},
     "unknown asset kind \"script\""},
    {"an asset named twice",
     [] {
       // Both assets are identical and their file exists, so the repeated name is the only fault.
       return withManifest(assetJson("A.prefab", "a.glb") + "," + assetJson("A.prefab", "a.glb"),
                           {{"a.glb", bytesOf("1")}});
     },
     {},
     "listed twice"},
    {"an entry named in the manifest but absent",
     [] { return withManifest(assetJson("A.prefab", "a.glb")); },
     {},
     "names the file \"a.glb\", which the bundle does not hold"},
};

INSTANTIATE_TEST_SUITE_P(Cases, HostileBundleTest, ::testing::ValuesIn(kHostileCases),
                         [](const ::testing::TestParamInfo<HostileCase>& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so "not a ZIP" becomes "not_a_ZIP". The descriptions must
                           // still differ after this, since names have to be unique.
                           std::string name = info.param.what;
                           for (char& c : name) {
                             // The cast matters because isalnum is undefined for negative values,
                             // which a plain char can hold.
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

TEST(AssetBundleTest, AssetThatLiesAboutItsSizeIsCutWhileInflating) {
  // The manifest is honest; the asset declares 100 bytes and inflates to megabytes.
  Bytes zip = withManifest(assetJson("A.prefab", "a.glb"), {{"a.glb", Bytes(4 << 20, 'x')}});
  // Only the asset's headers are changed. Opening must still succeed, and the error appears only
  // when the asset is read, unlike the manifest case in the table, which already fails on opening.
  lieAboutSize(zip, "a.glb", 100);

  auto bundle = AssetBundle::open(zip);
  ASSERT_TRUE(bundle) << bundle.error();
  auto read = bundle.value()->readAsset("A.prefab");
  ASSERT_FALSE(read);
  EXPECT_THAT(read.error(), HasSubstr("inflates past its declared size"));
}

}  // namespace
}  // namespace habitaro
