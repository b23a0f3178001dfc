#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "backend/documents.h"
#include "toolkit/async/future.h"
#include "toolkit/async/stream.h"

namespace app {

// A refused room message. what() is exactly the text shown to the user; the part before the
// colon ("VALIDATION", "RATE_LIMITED", "MUTED") tells the reasons apart.
class CountryChatRefusal : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr char kRoomMessageEmpty[] = "VALIDATION: Message cannot be empty";
inline constexpr char kRoomMessageTooLong[] = "VALIDATION: Message exceeds 500 character limit";
inline constexpr char kRoomRateLimited[] =
    "RATE_LIMITED: You are sending messages too fast. Please wait a moment.";
inline constexpr char kRoomMuted[] = "MUTED: You are muted in this chat room.";

// The public rooms: one per country code and the global room "GL". Main thread only; `db` must
// outlive the object.
class CountryChatApi {
 public:
  // Milliseconds since the Unix epoch on the client's wall clock.
  using WallClock = std::function<std::int64_t()>;
  static constexpr std::size_t kMaxMessageLength = 500;  // UTF-16 code units
  static constexpr std::int64_t kRateWindowMillis = 3000;

  // `now` defaults to the system clock; tests pass a fixed one.
  explicit CountryChatApi(backend::Documents& db, WallClock now = {});

  // The room's document, created first when missing. The global room is always named
  // "Global", whatever `countryName` says.
  toolkit::Future<backend::DocumentSnapshot> getUserCountryRoom(std::string roomCode,
                                                                std::string countryName);

  // Stores the trimmed text, or fails with a CountryChatRefusal (empty, too long, too fast,
  // muted; checked in that order) or with the backend's error.
  toolkit::Future<void> sendMessage(std::string roomCode, std::string messageText,
                                    std::string senderId, std::string senderName,
                                    std::string senderPhotoLink);

  // True when the sender's newest message among the room's 10 newest is under 3000 ms old.
  toolkit::Future<bool> isRateLimited(std::string senderId, std::string roomCode);

  // True when a mute of the user in the room applies now (no end time: for good).
  toolkit::Future<bool> isUserMuted(std::string userId, std::string roomCode);

  // The room's 50 newest messages, newest first, live.
  toolkit::Stream<backend::QuerySnapshot> getMessages(std::string roomCode);

  // The 30 messages after `oldestShown` in newest-first order (one read).
  toolkit::Future<backend::QuerySnapshot> getOlderMessages(std::string roomCode,
                                                           backend::DocumentSnapshot oldestShown);

  // Files a report of the message `messageId` of room `roomCode`; completes once it is stored.
  toolkit::Future<void> reportMessage(std::string roomCode, std::string messageId,
                                      std::string reportedUserId, std::string reporterUserId);

 private:
  backend::Documents* db_;
  WallClock now_;
};

}  // namespace app
