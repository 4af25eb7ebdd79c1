/*
 * Checks which button codes the client's callback passes on to its owner window. The callback is
 * static and takes no client, so the link and owner it uses are shared, and the recorder is
 * cleared first.
 */
#include "capture/BtnSenseClient.h"

#include <gtest/gtest.h>

#include "PostRecorder.h"
#include "capture/keys/HardwareKeyMessage.h"

namespace {

using keytest::PostRecorder;

TEST(BtnSenseClient, CallbackPostsButtonCodesToTheOwnerWhileOpen) {
  PostRecorder::Get().Clear();
  BtnSenseClient::SetOwnerLink(PostRecorder::Link());
  BtnSenseClient client;
  // Opening without an owner still returns 0, but the callback then has nowhere to post.
  EXPECT_EQ(client.Open(nullptr), 0);
  EXPECT_EQ(BtnSenseClient::OnBtnSenseCommand(84), 0);
  EXPECT_TRUE(PostRecorder::Get().Posts().empty());

  EXPECT_EQ(client.Open(keytest::kOwner), 0);
  // 80 and 88 lie just outside the accepted codes and are dropped, though the callback returns 0
  // for them too.
  for (int code : {80, 81, 84, 87, 88}) EXPECT_EQ(BtnSenseClient::OnBtnSenseCommand(code), 0);
  const WPARAM source = static_cast<WPARAM>(hwkeys::KeySource::kBtnSense);
  EXPECT_EQ(PostRecorder::Get().Posts(),
            (std::vector<keytest::Posted>{{keytest::kOwner, hwkeys::WM_HARDWARE_KEY, source, 81},
                                          {keytest::kOwner, hwkeys::WM_HARDWARE_KEY, source, 84},
                                          {keytest::kOwner, hwkeys::WM_HARDWARE_KEY, source, 87}}));
  client.Close();
  BtnSenseClient::OnBtnSenseCommand(84);
  EXPECT_EQ(PostRecorder::Get().Posts().size(), 3u);
}

}  // namespace
