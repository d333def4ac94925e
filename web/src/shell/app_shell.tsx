// The main window's application. For now it only shows the home screen.
export function AppShell() {
  return (
    <main className="home-screen">
      <h1>Welcome to Harnic Tiru</h1>
    </main>
  );
}
