// Connection strings of the ledger: SQLite paths and libpq URIs, and what is refused.
#include <gtest/gtest.h>

#include "core/app_paths.h"
#include "ledger/target.h"
#include "tests/support/temp_config.h"

using ledger::ParseTarget;
using ledger::Target;

TEST(LedgerTarget, SqlitePathsAndPostgresUrisWithTheirParts) {
  const auto s = ParseTarget("sqlite:/var/lib/line2/ledger.sqlite", nullptr);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->backend, Target::Backend::Sqlite);
  EXPECT_EQ(s->path, "/var/lib/line2/ledger.sqlite");
  EXPECT_EQ(s->Display(), "sqlite:/var/lib/line2/ledger.sqlite");

  const auto p = ParseTarget("postgresql://line%40a:s%3Acret@db1.example:5433/codes", nullptr);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->backend, Target::Backend::Postgres);
  EXPECT_EQ(p->user, "line@a");
  EXPECT_EQ(p->password, "s:cret");
  EXPECT_EQ(p->host, "db1.example");
  EXPECT_EQ(p->port, 5433);
  EXPECT_EQ(p->database, "codes");
  // The password is never shown.
  EXPECT_EQ(p->Display(), "postgresql://line%40a@db1.example:5433/codes");

  // A socket folder as the parameter host, libpq's other parameters passed on.
  const auto u = ParseTarget(
      "postgres://station@/ledger?host=/run/postgresql&sslmode=disable&connect_timeout=5", nullptr);
  ASSERT_TRUE(u);
  EXPECT_EQ(u->host, "/run/postgresql");
  EXPECT_EQ(u->user, "station");
  EXPECT_EQ(u->port, 0);
  EXPECT_EQ(u->database, "ledger");
  ASSERT_EQ(u->parameters.size(), 2u);
  EXPECT_EQ(u->parameters[0], std::make_pair(std::string("sslmode"), std::string("disable")));
  EXPECT_EQ(u->parameters[1], std::make_pair(std::string("connect_timeout"), std::string("5")));
  EXPECT_EQ(u->Display(),
            "postgresql://station@/ledger?host=/run/postgresql&sslmode=disable&connect_timeout=5");
  // The display is a URI that reads back to the same target.
  const auto again = ParseTarget(u->Display(), nullptr);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->host, u->host);
  EXPECT_EQ(again->parameters, u->parameters);

  const auto bare = ParseTarget("postgresql:///codes?port=6000", nullptr);
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->host, "");
  EXPECT_EQ(bare->port, 6000);
  EXPECT_EQ(bare->Display(), "postgresql://:6000/codes");
}

TEST(LedgerTarget, WhatIsNoLedgerIsRefusedWithItsReason) {
  struct Case {
    const char* text;
    const char* reason;
  } const cases[] = {
      {"ledger.sqlite", "is no ledger: sqlite:PATH or postgresql://"},
      {"sqlite:", "needs the path"},
      {"sqlite::memory:", "ends with the run"},
      {"sqlite:file::memory:?cache=shared", "ends with the run"},
      {"mysql://a@b/c", "is no ledger"},
      {"postgresql://a@b", "names no database"},
      {"postgresql://a@b/c?port=0", "is no port number"},
      {"postgresql://a@b/c?application_name=line%202", "without blanks"},
      {"postgresql://a@b/c?options=x%3By", "without blanks"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseTarget(c.text, &error)) << c.text;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << ": " << error;
  }
}

TEST(LedgerTarget, TheDefaultLedgerLivesInTheUsersDataFolder) {
  TempConfig config;
  EXPECT_EQ(ledger::DefaultTarget().path, config.Dir() + "/share/norvik/QZH900Tool/ledger.sqlite");
  ::unsetenv("XDG_DATA_HOME");
  const std::string home = ::getenv("HOME") ? ::getenv("HOME") : "";
  ASSERT_FALSE(home.empty());
  EXPECT_EQ(app_paths::DefaultLedgerPath(), home + "/.local/share/norvik/QZH900Tool/ledger.sqlite");
}
