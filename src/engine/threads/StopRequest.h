// A request to end a search early, made from any thread and seen by all of
// the search's threads. Every wait of a search waits on its token too
// (std::condition_variable_any), so that a request ends each wait by itself:
// no part of the search has to be woken by hand, and none has to look now and
// then.
#pragma once

#include <stop_token>

namespace korvane {

class StopRequest {
 public:
  StopRequest() = default;
  StopRequest(const StopRequest&) = delete;
  StopRequest& operator=(const StopRequest&) = delete;

  void Request() { source_.request_stop(); }
  bool Requested() const { return source_.stop_requested(); }
  std::stop_token Token() const { return source_.get_token(); }

 private:
  std::stop_source source_;
};

// Makes `follower` as soon as `followed` is made, for as long as it lives: a
// part of the search then reads one request for "end now", whoever asked.
class StopFollower {
 public:
  StopFollower(const StopRequest& followed, StopRequest& follower)
      : callback_(followed.Token(), Forward{&follower}) {}

 private:
  struct Forward {
    StopRequest* follower;
    void operator()() const { follower->Request(); }
  };
  std::stop_callback<Forward> callback_;
};

}  // namespace korvane
