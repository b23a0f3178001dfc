#pragma once

// The home screen's friends tab: the users the signed-in user has matched with, as a grid of
// profile cards. A tap opens the chat, a long press the profile.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/matches_api.h"
#include "backend/documents.h"
#include "toolkit/async/future.h"
#include "toolkit/widgets/framework/state.h"

namespace app {

class MatchesTab final : public toolkit::StatefulWidget {
 public:
  struct Props {
    toolkit::KeyPtr key{};
  };
  MatchesTab() : StatefulWidget(nullptr) {}
  explicit MatchesTab(Props p) : StatefulWidget(p.key) {}
  std::unique_ptr<toolkit::StateBase> createState() const override;
};

// Reads the matches once per state and each cell's user once. Needs UserModel to hold the
// signed-in user. Main thread only.
class MatchesTabState final : public toolkit::State<MatchesTab> {
 public:
  void initState() override;
  toolkit::WidgetPtr build(toolkit::BuildContext& context) override;
  toolkit::WidgetPtr _showMatches(toolkit::BuildContext& context);

  // The match documents, newest first; nothing until loaded.
  const std::optional<std::vector<backend::DocumentSnapshot>>& matches() const { return matches_; }

 private:
  toolkit::Future<backend::DocumentSnapshot> userOf(const std::string& userId);

  std::optional<MatchesApi> matchesApi_;
  std::optional<std::vector<backend::DocumentSnapshot>> matches_;
  std::map<std::string, toolkit::Future<backend::DocumentSnapshot>> users_;
};

}  // namespace app
