/*
 * Checks CBaseObject's reference count. A new object starts at one, remember returns the count
 * before adding and forget the count left, and the forget that reaches zero deletes the object.
 * Counted's destructor flag shows the deletion.
 */
#include "gui/BaseObject.h"

#include <gtest/gtest.h>

namespace
{
class Counted : public Vesk::CBaseObject
{
public:
    explicit Counted(bool* deleted) : deleted_(deleted) {}
    ~Counted() override { *deleted_ = true; }

private:
    bool* deleted_;
};
} // namespace

TEST(BaseObjectTest, TheLastForgetDeletesTheObject)
{
    bool deleted = false;
    auto* object = new Counted(&deleted);
    EXPECT_EQ(object->remember(), 1); // the count before
    EXPECT_EQ(object->remember(), 2);
    EXPECT_EQ(object->forget(), 2); // the count left
    EXPECT_EQ(object->forget(), 1);
    EXPECT_FALSE(deleted);
    EXPECT_EQ(object->notify(object, "anything"), 0);
    EXPECT_EQ(object->forget(), 0);
    EXPECT_TRUE(deleted);
}
