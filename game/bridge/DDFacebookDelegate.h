#pragma once
// Listener for share and login results. Nothing calls it on this platform; the showcase
// implements it so a host that can share has somewhere to report to.
#include <string>

class DDFacebookDelegate {
public:
    virtual ~DDFacebookDelegate() = default;
    virtual void fbSharePictureDidFailed() {}
    virtual void fbSharePictureDidFinish() {}
    virtual void fbGetFriendsDidFailed(std::string error) {}
    virtual void fbGetFriendsDidFinish(std::string friends) {}
    virtual void fbLoginDidFailed(std::string error) = 0;
    virtual void fbLoginDidFinish(std::string userId, std::string name, std::string firstName, std::string lastName,
                                  std::string token, double expiry) = 0;
};
