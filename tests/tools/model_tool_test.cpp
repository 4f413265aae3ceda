// The model tool as a seller runs it: its exit codes and what it prints, on generated files.

#include <sys/wait.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/bundle/asset_bundle.h"
#include "platform/temporary_directory.h"
#include "support/glb_writer.h"

namespace habitaro {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

struct ToolRun {
  // Stays -1 when the pipe cannot be opened, and is set to -1 when the command does not exit
  // normally; no test here expects that value.
  int exitCode = -1;
  std::string output;  // stdout and stderr
};

// The command goes through the shell unquoted: arguments split at spaces, so paths given here must
// hold none, and 2>&1 folds the error stream into the one that is read.
ToolRun runTool(const std::string& arguments) {
  ToolRun run;
  FILE* pipe = ::popen((std::string(HABITARO_MODEL_TOOL) + " " + arguments + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  // Reads to the end of the stream before closing it, so the tool can finish writing and the
  // output is whole.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    run.output.append(buffer, n);
  const int status = ::pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

class ModelTool : public ::testing::Test {
 protected:
  // The stream is a temporary, flushed and closed at the end of its statement, so the file is
  // complete before a tool run is given its path.
  std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::filesystem::path file = folder_.path() / name;
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return file.string();
  }

  TemporaryDirectory folder_;
};

TEST_F(ModelTool, CheckPrintsCountsAndTheBudgetVerdictAndFailsOnARefusedFile) {
  const std::string chair = write("chair.glb", testing::makeFurnitureModel(20'000, 3, 64));
  const std::string sofa = write("sofa.glb", testing::makeFurnitureModel(200'000, 24, 0));
  ToolRun run = runTool("check " + chair + " " + sofa);
  // Being over the budget is a verdict, not a failure: the sofa breaks both the triangle and the
  // draw call limit, and the run still exits with 0.
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, HasSubstr(chair + ": loaded\n  nodes 3, meshes 3, triangles "));
  // One picture of 64 x 64 pixels at 4 bytes each decodes to 16384 bytes.
  EXPECT_THAT(run.output, HasSubstr("draw calls 3\n  materials 3, textures 1 (1 pictures, 16384 "
                                    "bytes decoded, largest 64 px)"));
  EXPECT_THAT(run.output, HasSubstr("verdict: within the mobile AR budget"));
  EXPECT_THAT(run.output, HasSubstr("verdict: over the mobile AR budget: "));
  EXPECT_THAT(run.output, HasSubstr("triangles, over 150000; 24 draw calls, not under 20"));

  std::vector<std::uint8_t> broken = testing::makeFurnitureModel(1000, 1, 0);
  // The header still declares the full length, so the file is 8 bytes short of it. One refused
  // file makes the exit code 1, but the chair beside it is still reported.
  broken.resize(broken.size() - 8);
  const std::string truncated = write("truncated.glb", broken);
  run = runTool("check " + chair + " " + truncated);
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_THAT(run.output, HasSubstr(truncated + ": refused: GLB header length"));
  EXPECT_THAT(run.output, HasSubstr(chair + ": loaded"));
}

TEST_F(ModelTool, BundlesListsAndChecksABundle) {
  const std::string table = write("table.glb", testing::makeFurnitureModel(5000, 2, 0));
  const std::string lamp = write("lamp.glb", testing::makeFurnitureModel(3000, 1, 0));
  const std::string bundle = (folder_.path() / "set.bundle").string();
  ToolRun run = runTool("bundle " + bundle + " " + table + " " + lamp);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  run = runTool("list " + bundle);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // Assets keep the order of the command and take their names from the files, table.glb becoming
  // table.prefab. The order matters because the check below takes the first prefab.
  EXPECT_EQ(run.output, "table.prefab\tprefab\ttable.glb\nlamp.prefab\tprefab\tlamp.glb\n");
  run = runTool("check " + bundle);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, HasSubstr("meshes 2"));  // the first prefab, the table

  // The app places nothing from a bundle whose ".prefab" asset is a material.
  const Result<std::vector<std::uint8_t>> materialOnly = writeAssetBundle(
      {{{"table.prefab", BundleAssetKind::Material, "oak.json"}, {'{', '}'}},
       {{"lamp", BundleAssetKind::Prefab, "lamp.glb"}, testing::makeFurnitureModel(3000, 1, 0)}});
  ASSERT_TRUE(materialOnly) << materialOnly.error();
  const std::string oak = write("oak.bundle", materialOnly.value());
  run = runTool("check " + oak);
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_EQ(run.output, oak +
                            ": refused: there is no model template to place: table.prefab is a "
                            "material asset, not a model\n");

  const std::string junk = write("junk.glb", {'n', 'o', 'p', 'e'});
  run = runTool("bundle " + bundle + "2 " + junk);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_THAT(run.output, HasSubstr("refused: not a GLB file"));
}

TEST_F(ModelTool, UsageErrorsExitWithTwo) {
  // Covers a missing command, an unknown one, and too few or too many arguments; 2 sets these
  // apart from the 1 of a refused file.
  for (const char* arguments : {"", "check", "frobnicate x.glb", "list", "list a b", "bundle"}) {
    SCOPED_TRACE(arguments);
    const ToolRun run = runTool(arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_THAT(run.output, HasSubstr("usage: habitaro-model"));
  }
  // A well-formed command on a path that does not exist is not a usage error.
  EXPECT_THAT(runTool("check /nonexistent.glb").output, Not(HasSubstr("usage")));
}

}  // namespace
}  // namespace habitaro
