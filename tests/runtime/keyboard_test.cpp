// The keyboard_buffer and the program's key reads.

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "runtime/core/state/keyboard_buffer.hpp"
#include "runtime/core/statements/key_reads.hpp"
#include "runtime/core/statements/statement_check.hpp"
#include "runtime/harness/headless_run.hpp"

namespace {

// A one-byte, ordinary key text carrying the given code.
rt::key_text key(std::uint8_t code) { return {1, {code, 0}}; }

// A full buffer refuses the sixteenth push with false and keeps its count. Popping an empty buffer
// gives nullopt.
TEST(KeyboardBuffer, HoldsFifteenAndDropsTheSixteenth) {
  rt::keyboard_buffer buffer;
  for (std::uint8_t code = 1; code <= 15; ++code) EXPECT_TRUE(buffer.push(key(code))) << int(code);
  EXPECT_EQ(buffer.pending(), 15);
  EXPECT_FALSE(buffer.push(key(16)));
  EXPECT_EQ(buffer.pending(), 15);
  for (std::uint8_t code = 1; code <= 15; ++code) EXPECT_EQ(buffer.pop(), key(code));
  EXPECT_EQ(buffer.pop(), std::nullopt);
  EXPECT_TRUE(buffer.empty());
}

TEST(KeyboardBuffer, KeepsOrderAcrossTheWrapAround) {
  rt::keyboard_buffer buffer;
  std::uint8_t next_in = 0;
  std::uint8_t next_out = 0;
  // Batches of 11 move the indices through every slot and past the end many times.
  for (int round = 0; round < 20; ++round) {
    for (int i = 0; i < 11; ++i) ASSERT_TRUE(buffer.push(key(next_in++)));
    EXPECT_EQ(buffer.pending(), 11);
    for (int i = 0; i < 11; ++i) ASSERT_EQ(buffer.pop(), key(next_out++)) << "round " << round;
  }
  EXPECT_TRUE(buffer.empty());
}

TEST(KeyboardBuffer, ClearEmptiesIt) {
  rt::keyboard_buffer buffer;
  for (std::uint8_t code = 1; code <= 5; ++code) buffer.push(key(code));
  buffer.pop();
  // Clearing after a partial pop leaves the buffer empty and ready to take keys again.
  buffer.clear();
  EXPECT_TRUE(buffer.empty());
  EXPECT_EQ(buffer.pop(), std::nullopt);
  EXPECT_TRUE(buffer.push(key(9)));
  EXPECT_EQ(buffer.pop(), key(9));
}

// One producer and one consumer on their own threads, as the main and program threads
// share it: every key arrives once and in order.
TEST(KeyboardBuffer, OneProducerOneConsumerKeepEveryKeyInOrder) {
  rt::keyboard_buffer buffer;
  constexpr int keys = 20000;
  std::thread producer([&] {
    for (int i = 0; i < keys;) {
      // A refused push is retried, so on a full buffer the producer spins instead of losing keys.
      if (buffer.push(key(std::uint8_t(i)))) ++i;
    }
  });
  for (int i = 0; i < keys;) {
    if (const auto popped = buffer.pop()) {
      // Codes wrap at 256, so the check is on the order of arrival, not on unique codes.
      ASSERT_EQ(*popped, key(std::uint8_t(i))) << "key " << i;
      ++i;
    }
  }
  producer.join();
  EXPECT_TRUE(buffer.empty());
}

// A program that reads `count` keys with read_chars and keeps what it got.
class ReadCharsTest : public ::testing::Test {
 protected:
  // Starts a run whose program reads count keys, and returns once that program waits for them. The
  // lambda writes result and returned from the program thread.
  void start(int count) {
    run = std::make_unique<rt::harness::headless_run>(
        [this, count] {
          result = rt::read_chars(count);
          returned = true;
          rt::halt_program_thread();
        },
        std::filesystem::temp_directory_path());
    ASSERT_TRUE(run->wait_idle());
  }
  // Stays "unchanged" unless read_chars assigns to it.
  rt::program_string result = "unchanged";
  bool returned = false;
  std::unique_ptr<rt::harness::headless_run> run;
};

TEST_F(ReadCharsTest, KeepsTheFirstByteOfEachKey) {
  start(4);
  run->type("a");
  run->press(rt::special_key::left);
  run->press(127);  // the Delete key, extended
  run->type("\r");
  ASSERT_TRUE(run->wait_idle());
  ASSERT_TRUE(returned);
  // Left is 0, 75 and Delete is 0, 83. Only their first byte, 0, is kept, so four keys give four
  // bytes.
  EXPECT_EQ(result, std::string("a\0\0\r", 4));
}

TEST_F(ReadCharsTest, WaitsUntilEveryKeyIsThere) {
  start(2);
  run->type("x");
  ASSERT_TRUE(run->wait_idle());
  EXPECT_FALSE(returned);
  run->type("y");
  ASSERT_TRUE(run->wait_idle());
  ASSERT_TRUE(returned);
  EXPECT_EQ(result, "xy");
}

TEST_F(ReadCharsTest, GivesWhatItHasWhenTheRunEnds) {
  start(3);
  run->type("q");
  ASSERT_TRUE(run->wait_idle());
  // Closing while read_chars waits still hands back the one key typed, whereas input_fields leaves
  // its target alone.
  run->close();
  ASSERT_TRUE(returned);
  EXPECT_EQ(result, "q");
}

// read_key_nowait never waits: a routine that polls an empty buffer gets "" at once.
TEST(ReadKeyNowait, GivesTheKeyTextOrNothing) {
  std::vector<rt::program_string> keys;
  rt::harness::headless_run run(
      [&] {
        keys.push_back(rt::read_key_nowait());
        // Pushes straight onto the active run's buffer from the program thread: Up as 0, 72, then
        // k.
        rt::active_run().keyboard.push({2, {0, 72}});
        rt::active_run().keyboard.push({1, {'k', 0}});
        keys.push_back(rt::read_key_nowait());
        keys.push_back(rt::read_key_nowait());
        keys.push_back(rt::read_key_nowait());
        rt::halt_program_thread();
      },
      std::filesystem::temp_directory_path());
  ASSERT_TRUE(run.wait_idle());
  // 72 is the byte 'H', hence "\0H". The reads before the pushes and after both keys are taken
  // give empty text.
  EXPECT_EQ(keys, (std::vector<rt::program_string>{"", rt::program_string("\0H", 2), "k", ""}));
}

}  // namespace
