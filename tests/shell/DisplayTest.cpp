// Tests labelled `display` get an X display from CTest itself, whether or not the caller has one,
// and it is large enough for the application's window at scale 2.

#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(DisplayTest, ATestLabelledDisplayCanOpenAWindow) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "CTest should have given this test a display";
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "cannot open display " << std::getenv("DISPLAY");

    GdkRectangle area{};
    gdk_monitor_get_geometry(gdk_display_get_primary_monitor(gdk_display_get_default()), &area);
    EXPECT_GE(area.width, 640);
    EXPECT_GE(area.height, 480);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_show(window);
    while (gtk_events_pending()) gtk_main_iteration();
    EXPECT_TRUE(gtk_widget_get_realized(window));
    gtk_widget_destroy(window);
}

}  // namespace
