// RuvoShop: the shop panel of the game scene. It pages through vehicles, shows each one turning on a
// display spot seen by its own camera with four stat bars, buys a locked vehicle with coins and starts
// the run with an owned one. The game controller holds it in `shopMenu` and hides it at set-up; the
// shop works only while its object is shown.
//
// Ownership lives under the display copy's name in its own letter case ("Coupe(Clone)"), apart from
// the carousel's upper-case unlocks. Two companions: CheckMoney animates its object while the player
// owns at least 200 coins; Checkshop hides its object once the shop is no longer shown.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "platform/ui/ui.h"

namespace sk::run {
class RuvoGameController;
}

namespace sk::garage {

struct ShopItem {
  platform::TemplateRef itemIcon;  // a vehicle template with a RuvoCar
  int lockState = 0;               // 1: owned
  int price = 1000;
  static void reflect(platform::Reflect<ShopItem>& r) {
    r.field("itemIcon", &ShopItem::itemIcon).field("lockState", &ShopItem::lockState).field("price", &ShopItem::price);
  }
};

class RuvoShop : public platform::Component {
 public:
  platform::Ref<run::RuvoGameController> gameController;
  platform::ObjectRef Ground;  // the display floor
  int moneyLeft = 0;
  platform::ObjectRef moneyText;
  platform::Ref<platform::Text> priceText;
  std::string moneySign = "$";
  std::string moneyKey = "Money";
  int currentItem = 0;
  std::string currentItemKey = "CurrentCar";
  std::vector<ShopItem> items;
  platform::ObjectRef currentIcon;
  platform::TemplateRef unlockEffect;
  platform::Ref<platform::Button> buttonNextItem, buttonPrevItem, buttonSelectItem;
  std::string changeItemButton = "Horizontal";
  std::string selectItemButton = "Submit";
  bool buttonPressed = false;
  platform::ObjectRef shopCamera;
  platform::Vec3 itemIconPosition{0, 0, 0};
  float itemSpinSpeed = 100;
  float itemRotation = 0;
  int displayLayer = 5;  // the display copy's layer: only the shop camera draws it
  float speedMax = 0, rotateSpeedMax = 0, healthMax = 0, damageMax = 0;
  int index = 0;
  // Objects shown again when the shop closes without a selection (the start panel).
  std::vector<platform::ObjectRef> showOnClose;

  void ChangeItem(int changeValue);
  void SelectItem();
  // Leaves the shop without a selection: the run's vehicle stands again, the panels come back.
  void Close();
  void click();

  void onStart() override;
  void onEnable() override;
  void onDisable() override;
  void onUpdate() override;

  static void reflect(platform::Reflect<RuvoShop>& r);

 private:
  run::RuvoGameController* controller();
  void showMoney();
  void fillStats(platform::Object& copy);
  void startRun(platform::Object& source);
  // The run's vehicle gives way to the display copy while the shop is open.
  void removeRunVehicle();
  void putBackRunVehicle();
  void focusSelect();
  // The mini map would draw over the display copy's inset: hidden while the shop is open.
  void hideMiniMap();
  void restoreMiniMap();
  bool selecting_ = false;
  platform::ObjectRef hiddenMiniMap_;  // the mini map this shop hid, to show again on closing
};

class CheckMoney : public platform::Component {
 public:
  void onUpdate() override;
  static void reflect(platform::Reflect<CheckMoney>&) {}
};

class Checkshop : public platform::Component {
 public:
  platform::ObjectRef Shop;
  void onUpdate() override;
  static void reflect(platform::Reflect<Checkshop>& r) { r.field("Shop", &Checkshop::Shop); }
};

}  // namespace sk::garage
