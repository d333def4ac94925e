import { StrictMode, type ComponentType } from 'react';
import { AgentWindowApp } from './agent_window_app';
import { AppShell } from './app_shell';
import type { ViewHostProps } from './view_host_props';

// The agent window loads the same page with the query parameter `agentWindow` (any value).
export function isAgentWindowUrl(search: string): boolean {
  return new URLSearchParams(search).has('agentWindow');
}

export function PageRoot({ agentWindow, ViewHost }: { agentWindow: boolean; ViewHost: ComponentType<ViewHostProps> }) {
  return <StrictMode>{agentWindow ? <AgentWindowApp /> : <AppShell ViewHost={ViewHost} />}</StrictMode>;
}
