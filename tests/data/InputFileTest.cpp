#include "data/InputFile.h"

#include <gtest/gtest.h>

#include <string>

#include "data/Error.h"
#include "tests/data/Fifo.h"
#include "tests/data/TempDir.h"

namespace lenta {
namespace {

// A file read only as a regular file refuses a FIFO and a device at once;
// a file the user names may be either.
TEST(InputFile, ReadOnlyAsARegularFileRefusesAFifoAndADeviceAtOnce) {
  const testing::TempDir dir;
  const testing::Fifo fifo((dir.Path() / "review.json").string());
  const std::string regular = dir.Write("limits.csv", "from_km,to_km,limit_kmh\n");
  for (const std::string& path : {fifo.Path(), std::string("/dev/null"), std::string("/dev/zero")}) {
    try {
      ReadSmallFile(path, 1 << 20, FileKinds::RegularOnly);
      ADD_FAILURE() << path << " read";
    } catch (const Error& e) {
      EXPECT_EQ(e.Id(), MessageId::InputNotRegular) << path;
      EXPECT_EQ(e.Kind(), ErrorKind::InOut) << path;
    }
  }
  EXPECT_FALSE(fifo.Released()) << "waited on the FIFO";
  EXPECT_EQ(ReadSmallFile(regular, 1 << 20, FileKinds::RegularOnly), "from_km,to_km,limit_kmh\n");
  EXPECT_EQ(ReadSmallFile("/dev/null", 1 << 20), "");
}

}  // namespace
}  // namespace lenta
